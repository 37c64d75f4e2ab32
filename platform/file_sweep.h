// Removing the files of a directory that a rule picks, such as old per-user files,
// without following any link planted among them or in the directory's place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SweptFile {
  std::string name;       // the entry's name within the directory
  std::int64_t modified;  // its last change, seconds since the Unix epoch
  std::int64_t size;      // its length in bytes
};

// Removes each regular file directly in directory (a DOS or Linux path) for which
// chosen is true; links, directories and other entries stay, and the directory itself
// is opened only when it is a real directory. Syncs the directory after a removal.
// Returns how many files went, or -1 when the directory cannot be opened.
int remove_chosen_files(std::string_view directory, const std::function<bool(const SweptFile&)>& chosen);

// The same for the entries named only, for a caller that keeps its own list of its
// files and must not pay for a walk over the whole directory.
int remove_named_files(std::string_view directory, const std::vector<std::string>& names,
                       const std::function<bool(const SweptFile&)>& chosen);

}  // namespace platform
