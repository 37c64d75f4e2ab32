// Trimming of configuration values and cutting of BBS initialisation lines.
#include "common/config_text.h"

#include <cstddef>

namespace common {

namespace {

bool ends_value(char c) { return c == '\0' || c == '\n' || c == ';' || c == '#'; }

}  // namespace

void trim_config_line(char* destination, const char* source) {
  // Bytes from 128 count as control characters because DOS compilers read a plain
  // char as signed; a line can thus not begin with an accented letter.
  while (*source != '\0' && static_cast<signed char>(*source) <= 20) ++source;
  std::size_t length = 0;
  while (!ends_value(source[length])) {
    destination[length] = source[length];
    ++length;
  }
  while (length > 0 && destination[length - 1] == ' ') --length;
  destination[length] = '\0';
}

void cut_init_line(char* destination, const char* source) {
  std::size_t length = 0;
  while (!ends_value(source[length])) {
    destination[length] = source[length];
    ++length;
  }
  destination[length] = '\0';
}

}  // namespace common
