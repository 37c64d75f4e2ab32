// Reading a version stamp line through the DOS file layer.
#include "common/stamp_line.h"

#include <memory>

#include "common/zip_index_format.h"
#include "platform/dos_file.h"

namespace common {

// Reads a file's first line as a stamp and, separately, strips a stamp's line end. Only a failed
// open gives nullopt; a file with nothing to read gives an empty string.
std::optional<std::string> read_stamp_line(const std::string& path) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::read_binary);
  char line[VERSION_STAMP_BUFFER] = {};
  if (!file) return std::nullopt;
  if (!file->read_line(line, sizeof line)) return std::string();
  return std::string(line);
}

// A stamp that has no line end comes back unchanged.
std::string without_line_end(std::string stamp) {
  while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == '\r')) stamp.pop_back();
  return stamp;
}

}  // namespace common
