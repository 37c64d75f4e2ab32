// Writing and reading the version stamp line through the DOS file layer.
#include "common/version_stamp.h"

#include <cstring>
#include <memory>

namespace common {

// Makes stamp lines, copies them into file headers and reads them back, with read_stamp_line
// opening the file and read_stamp_line_from doing the read.
std::string stamp_line(const std::string& text) { return text + "\r\n"; }

void encode_stamp_header(std::string_view stamp_line, std::uint8_t* header) {
  std::memset(header, 0, STAMP_HEADER_SIZE);
  // A 25-byte line is cut to 19. The copy goes by count, as a string_view need not be terminated.
  const std::size_t n = stamp_line.size() < STAMP_LINE_LIMIT ? stamp_line.size() : STAMP_LINE_LIMIT;
  std::memcpy(header, stamp_line.data(), n);
}

void read_stamp_line_from(platform::DosFile& file, char* line, std::size_t size) {
  // Gives the empty text when nothing can be read, since the result of read_line is not looked at;
  // size must be at least 1.
  line[0] = '\0';
  file.read_line(line, size);
}

std::optional<std::string> read_stamp_line(const std::string& path) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!file) return std::nullopt;
  char line[VERSION_STAMP_BUFFER];
  read_stamp_line_from(*file, line, sizeof line);
  return std::string(line);
}

std::string without_line_end(std::string stamp) {
  while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == '\r')) stamp.pop_back();
  return stamp;
}

}  // namespace common
