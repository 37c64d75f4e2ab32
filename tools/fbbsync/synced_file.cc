// Change detection and atomic replacement of fbbsync's outputs. Outputs carry their
// source's modification time, so a source written again (even within the same clock
// tick as the last conversion) differs from its output and is converted once more.
#include "tools/fbbsync/synced_file.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/dos_path.h"
#include "platform/replace_file.h"

namespace fbbsync {

namespace {

namespace fs = std::filesystem;

int modification_time(const std::string& path, fs::file_time_type* time) {
  std::optional<std::string> host = platform::resolve_dos_path(path);
  if (!host) return 0;
  std::error_code error;
  if (!fs::is_regular_file(*host, error)) return 0;
  *time = fs::last_write_time(*host, error);
  return error ? 0 : 1;
}

}  // namespace

int source_time(const std::string& source_path, long long* nanoseconds) {
  fs::file_time_type time;
  if (modification_time(source_path, &time) == 0) return 0;
  *nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  return 1;
}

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

int output_is_current(const std::string& source_path, const std::string& output_path) {
  return is_current(look_at(source_path), look_at(output_path));
}

int stamp_output(const std::string& output_path, long long stamp) {
  std::optional<std::string> host = platform::resolve_dos_path(output_path);
  if (!host) return 0;
  std::error_code error;
  fs::last_write_time(*host, fs::file_time_type(std::chrono::nanoseconds(stamp)), error);
  return error ? 0 : 1;
}

int replace_output(const std::string& output_path, const std::string& contents, long long stamp) {
  std::unique_ptr<platform::FileReplacement> replacement = platform::FileReplacement::begin(output_path);
  if (!replacement || !replacement->file().write(contents.data(), contents.size()) || !replacement->commit()) return 0;
  // Stamped only once in place: an output that a power cut left incomplete never
  // carries its source's time, so the next run writes it again.
  return stamp_output(output_path, stamp);
}

}  // namespace fbbsync
