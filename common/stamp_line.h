// The first line of a file read the way the suite reads a version stamp: in binary
// mode, through a 20-byte line buffer, so at most 19 bytes with the line end kept.
#pragma once

#include <optional>
#include <string>

namespace common {

// The line (empty for an empty file), or nullopt when the file cannot be opened.
std::optional<std::string> read_stamp_line(const std::string& path);

// A stamp without its CR LF or LF, as shown to people and stored in the database.
std::string without_line_end(std::string stamp);

}  // namespace common
