// The "key = value" lines of the refresh's outcome record, read through the DOS file
// layer as every file of the suite is.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace samapi::refresh {

// Every "key = value" line of the file; other lines are passed over. None when the file
// cannot be read.
std::optional<std::map<std::string, std::string>> read_key_value_file(const std::string& path);

// A value that is a count or a time in seconds; 0 when it is not all digits or does not
// fit, as for a field the file lacks.
std::int64_t whole_number_value(const std::string& text);

}  // namespace samapi::refresh
