// A value line is what is left of a line once trim_config_line has cut its remark and
// its blanks; a line longer than a piece is read as several.
#include "common/brevix_config_format.h"

#include <cstring>

#include "common/ascii.h"
#include "common/config_text.h"

namespace common {

std::string config_name_beside(const char* program_path) {
  std::string name = program_path;
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name + ".CFG";
}

bool make_config_file_name(const char* program_path, char* output) {
  output[0] = '\0';
  const std::string name = config_name_beside(program_path);
  if (name.size() >= CONFIG_FILE_NAME_BYTES) return false;
  std::memcpy(output, name.c_str(), name.size() + 1);
  return true;
}

void strip_directory(char* text) {
  char* dot = std::strchr(text, '.');
  if (dot == nullptr) dot = text + std::strlen(text);
  char* start = dot;
  while (start > text && is_ascii_letter_or_digit(start[-1])) --start;
  std::memmove(text, start, std::strlen(start) + 1);
}

bool read_config_line(TextLines& lines, char* destination) {
  char piece[CONFIG_PIECE_CHARACTERS + 1];
  while (lines.read_line(piece, sizeof piece)) {
    trim_config_line(piece, piece);
    if (piece[0] != '\0') {
      std::strcpy(destination, piece);
      return true;
    }
  }
  return false;
}

}  // namespace common
