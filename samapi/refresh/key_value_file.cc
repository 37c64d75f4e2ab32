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

}  // namespace samapi::refresh
