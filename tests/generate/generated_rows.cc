// Row, field and archive readers for the generator tests.
#include "tests/generate/generated_rows.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace generate_tests {

// Turns generated files back into values that tests can compare. crlf_rows cuts the bytes of a
// file into rows, split_fields cuts a row into fields, and zip_members unpacks an archive into
// strings that can go through the other two. Wrong line ends are reported as failures of the
// running test, while the rows read so far are still returned.
std::vector<std::string> crlf_rows(const std::string& bytes) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last row does not end in CR LF: " << bytes.substr(start);
      break;
    }
    std::string row = bytes.substr(start, end - start);
    EXPECT_EQ(row.find_first_of("\r\n"), std::string::npos) << "stray line end in: " << row;
    rows.push_back(row);
    start = end + 2;
  }
  return rows;
}

std::vector<std::string> split_fields(const std::string& row, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = row.find(separator, start);
    // The last field runs to the end of the row, so n separators give n + 1 fields, with empty
    // ones kept: A||B gives three.
    fields.push_back(row.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

std::map<std::string, std::string> zip_members(const std::string& host_path) {
  std::map<std::string, std::string> members;
  int error = 0;
  zip_t* archive = zip_open(host_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) return members;
  for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
    zip_stat_t stat;
    auto entry = static_cast<zip_uint64_t>(index);
    if (zip_stat_index(archive, entry, 0, &stat) != 0) continue;
    std::string contents(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, entry, 0);
    if (file == nullptr) continue;
    zip_int64_t got = zip_fread(file, contents.data(), contents.size());
    zip_fclose(file);
    // A member that was not read in full is left out, so callers notice it by the number of
    // members.
    if (got == static_cast<zip_int64_t>(contents.size())) members[stat.name] = contents;
  }
  zip_close(archive);
  return members;
}

}  // namespace generate_tests
