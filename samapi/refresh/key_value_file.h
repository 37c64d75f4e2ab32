// The "key = value" lines of a release's manifest and of the refresh's outcome record.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace samapi::refresh {

// Every "key = value" line of the file; other lines are passed over. None when the file
// cannot be read.
std::optional<std::map<std::string, std::string>> read_key_value_file(const std::string& path);

}  // namespace samapi::refresh
