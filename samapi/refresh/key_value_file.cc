// The lines are split at " = " once: a value may hold " = " of its own.
#include "samapi/refresh/key_value_file.h"

#include "platform/dos_file.h"

namespace samapi::refresh {

std::optional<std::map<std::string, std::string>> read_key_value_file(const std::string& path) {
  const std::optional<std::string> text = platform::read_whole_file(path, platform::FileMode::read_binary);
  if (!text) return std::nullopt;
  std::map<std::string, std::string> fields;
  for (std::size_t start = 0; start < text->size();) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    std::size_t equals = line.find(" = ");
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 3);
  }
  return fields;
}

std::int64_t whole_number_value(const std::string& text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace samapi::refresh
