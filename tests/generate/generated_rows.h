// Reading generated files back in tests: rows split at CR LF, fields split at their
// separator, and the members of a zip archive.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace generate_tests {

// The rows of a file whose every line must end in CR LF; a bare LF or a missing final
// CR LF fails the calling test.
std::vector<std::string> crlf_rows(const std::string& bytes);

std::vector<std::string> split_fields(const std::string& row, char separator);

// Member name to contents; empty when the archive cannot be opened.
std::map<std::string, std::string> zip_members(const std::string& host_path);

}  // namespace generate_tests
