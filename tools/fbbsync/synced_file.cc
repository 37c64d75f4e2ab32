// Change detection and atomic replacement of fbbsync's outputs. Outputs carry their
// source's modification time, so a source written again (even within the same clock
// tick as the last conversion) differs from its output and is converted once more.
#include "tools/fbbsync/synced_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "platform/dos_path.h"
#include "platform/os_calls.h"
#include "platform/replace_file.h"

namespace fbbsync {

FileLook look_at(const std::string& path) {
  FileLook look;
  struct stat status;
  // A Linux path is looked at as written first; a DOS one, or one that is not there as
  // written, is resolved first.
  const bool dos_style = path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
  if (dos_style || stat(path.c_str(), &status) != 0) {
    std::optional<std::string> host = platform::resolve_dos_path(path);
    if (!host || stat(host->c_str(), &status) != 0) return look;
  }
  look.exists = true;
  look.directory = S_ISDIR(status.st_mode);
  look.regular = S_ISREG(status.st_mode);
  look.seconds = status.st_mtim.tv_sec;
  look.nanoseconds = status.st_mtim.tv_nsec;
  return look;
}

int is_current(const FileLook& source, const FileLook& output) {
  if (!source.regular || !output.regular) return 0;
  return source.seconds == output.seconds && source.nanoseconds == output.nanoseconds ? 1 : 0;
}

int stamp_output(const std::string& output_path, const FileLook& source) {
  std::optional<std::string> host = platform::resolve_dos_path(output_path);
  if (!host) return 0;
  // The access time is left as it is.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(source.seconds), source.nanoseconds}};
  return platform::os_calls().utimensat(AT_FDCWD, host->c_str(), times, 0) == 0 ? 1 : 0;
}

int replace_output(const std::string& output_path, const std::string& contents, const FileLook& source) {
  std::unique_ptr<platform::FileReplacement> replacement = platform::FileReplacement::begin(output_path);
  if (!replacement || !replacement->file().write(contents.data(), contents.size()) || !replacement->commit()) return 0;
  // Stamped only once in place: an output that a power cut left incomplete never
  // carries its source's time, so the next run writes it again.
  return stamp_output(output_path, source);
}

}  // namespace fbbsync
