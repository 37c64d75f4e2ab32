// Change detection and atomic replacement of fbbsync's outputs. Outputs carry their
// source's modification time, so a source written again (even within the same clock
// tick as the last conversion) differs from its output and is converted once more.
#include "tools/fbbsync/synced_file.h"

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

int output_is_current(const std::string& source_path, const std::string& output_path) {
  fs::file_time_type source;
  fs::file_time_type output;
  if (modification_time(source_path, &source) == 0 || modification_time(output_path, &output) == 0) return 0;
  return source == output ? 1 : 0;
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
