// Settings files of the suite's tools, written as a sysop would write them for a shell:
// "NAME=value" assignments and "export NAME=value ..." lines, comments after "#".
// Values may be quoted with ' or "; nothing is expanded and no shell reads them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace common {

struct Setting {
  std::string name;
  std::string value;
  bool exported = false;  // given on an "export" line
  int line_number = 0;
  bool quoted = false;     // written with quotes somewhere in it
  bool commented = false;  // a comment follows it on its line
};

// No line a sysop writes comes near this; a longer one is refused whole.
constexpr std::size_t MAX_SETTINGS_LINE = 4096;

// Hands every assignment of the file at path to take, in order. Returns 1 when every
// line was read, 0 when a line is no assignment or longer than MAX_SETTINGS_LINE (named
// with its number on the error stream after who, the others still taken), -1 when the
// file cannot be opened.
int read_settings_file(const std::string& path, const char* who, const std::function<void(const Setting&)>& take);

// For readers that check each value: take returns why it refuses a setting, or nullptr
// when it takes it; a refusal is named on the error stream as "who: path line N: NAME
// why". Returns 1 when every line and every setting was taken, 0 when one was not, -1
// when the file cannot be opened.
int read_checked_settings(const std::string& path, const char* who,
                          const std::function<const char*(const Setting&)>& take);

// The same as read_settings_file, each line it cannot take handed to refuse (its number and why) instead of
// being named on the error stream.
int read_settings_file(const std::string& path, const std::function<void(const Setting&)>& take,
                       const std::function<void(int line_number, const std::string& why)>& refuse);

}  // namespace common
