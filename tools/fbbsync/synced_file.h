// One output of fbbsync: rewritten from its source only when the source changed since
// the output was made, and always whole (a temporary file renamed into place).
#pragma once

#include <functional>
#include <string>

namespace fbbsync {

// What one look at a file tells: a path that exists as written costs one stat.
struct FileLook {
  bool exists = false;
  bool directory = false;
  bool regular = false;
  long long seconds = 0;  // the modification time as the file system keeps it
  long nanoseconds = 0;
};
FileLook look_at(const std::string& path);

// 1 when both are regular files and the output carries the source's modification
// time, which every output of fbbsync is given when it is written; 0 otherwise.
int is_current(const FileLook& source, const FileLook& output);

// Writes contents to output_path through a temporary file beside it, synced and renamed
// into place, then gives it the modification time of source, as looked at before its
// contents were taken. Returns 1, or 0 with the earlier output untouched.
int replace_output(const std::string& output_path, const std::string& contents, const FileLook& source);

// Gives an existing file the modification time of source; 1 on success.
int stamp_output(const std::string& output_path, const FileLook& source);

}  // namespace fbbsync
