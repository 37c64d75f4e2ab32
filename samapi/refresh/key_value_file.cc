#include "samapi/refresh/key_value_file.h"

#include <fstream>

namespace samapi::refresh {

std::optional<std::map<std::string, std::string>> read_key_value_file(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::map<std::string, std::string> fields;
  std::string line;
  while (std::getline(file, line)) {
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
