// One line per file, its fields separated by tabs (an HTTP date holds blanks, and no
// header value holds a tab).
#include "samapi/refresh/download_cache.h"

#include <sstream>
#include <vector>

#include "platform/dos_file.h"

namespace samapi::refresh {

namespace {

// Begins with the slash because it is appended directly to the directory name; reader and writer
// share it.
constexpr const char* CACHE_RECORD = "/downloads.txt";

// Keeps empty fields, so n tabs give n + 1 fields: an entry without validators, "a\tu\t\t\t5\t0",
// still yields six. An empty line yields one empty field.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Takes digits only, so a sign or blank fails. Eighteen digits stay below the 64-bit limit of
// about 9.2 * 10^18, so the sum cannot overflow. After a failure value may hold a partial number:
// "12a" leaves 12.
bool to_number(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool clean(const std::string& text) { return text.find_first_of("\t\r\n") == std::string::npos; }

}  // namespace

// An overlong validator is dropped whole, since a shortened one would no longer be what the server
// gave.
std::string usable_validator(const std::string& value) { return value.size() <= LONGEST_VALIDATOR ? value : ""; }

// The cache is emptied first, so a false return leaves it empty with the reason in problem.
bool read_download_cache(const std::string& cache_directory, DownloadCache& cache, std::string& problem) {
  cache.clear();
  const std::string path = cache_directory + CACHE_RECORD;
  std::string text;
  switch (platform::read_regular_file(path, text)) {
    case platform::RegularFileRead::read: break;
    // No record yet counts as an empty cache, not as a failure.
    case platform::RegularFileRead::absent: return true;
    case platform::RegularFileRead::link: problem = path + " is a symbolic link; remove it"; return false;
    case platform::RegularFileRead::not_regular: problem = path + " is not a regular file; remove it"; return false;
    case platform::RegularFileRead::failed: problem = "cannot read " + path; return false;
  }
  std::istringstream lines(text);
  std::string line;
  // If a name occurs twice, the later line wins.
  while (std::getline(lines, line)) {
    // Only a line the writer could have written is taken.
    std::vector<std::string> fields = split_tabs(line);
    std::int64_t size = 0, dated = 0;
    // A bad line is skipped and the rest still read. The bound on dated keeps the cast below
    // exact: 2147483648 is rejected.
    if (line.find('\r') != std::string::npos || fields.size() != 6 || fields[0].empty() ||
        !to_number(fields[4], size) || !to_number(fields[5], dated) || dated > INT32_MAX)
      continue;
    // A record written before validators were bounded may hold one too long to send.
    cache[fields[0]] = CacheEntry{fields[1], usable_validator(fields[2]), usable_validator(fields[3]), size,
                                  static_cast<std::int32_t>(dated)};
  }
  return true;
}

bool write_download_cache(const std::string& cache_directory, const DownloadCache& cache) {
  std::ostringstream text;
  for (const auto& [name, entry] : cache) {
    // A tab would shift the fields and a newline would split the line, so such an entry is left
    // out whole.
    if (!clean(name) || !clean(entry.url) || !clean(entry.etag) || !clean(entry.last_modified)) continue;
    text << name << '\t' << entry.url << '\t' << entry.etag << '\t' << entry.last_modified << '\t' << entry.size << '\t'
         << entry.dated << '\n';
  }
  // The record is replaced as a whole, so entries absent from cache disappear from it.
  return platform::write_file_atomically(cache_directory + CACHE_RECORD, text.str());
}

}  // namespace samapi::refresh
