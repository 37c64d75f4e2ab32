// Fixture helpers of the zip index builder's tests.
#include "tests/zipindex/zip_index_fixture.h"

#include <sqlite3.h>

#include <cstring>
#include <regex>
#include <stdexcept>

#include "common/le_bytes.h"
#include "common/zip_index_format.h"
#include "samapi/engine/callbook_schema.h"

namespace zipindex_test {

// These helpers prepare callbook input for the tests and build the results they compare against.
// Stations are generated so that list position equals record number, and patch_zip_text then edits
// a stored record in the SQLite database directly. On the result side, expected_zip_index lays out
// a whole index from a map of groups, and decode_zip_index takes one apart so that single groups
// can be checked. Both rely on the same rule: a zip code's start entry counts the records listed
// before it.
std::vector<samapi::StationEntry> stations_with_zips(const std::vector<std::string>& zip_texts) {
  std::vector<samapi::StationEntry> stations;
  for (std::size_t i = 0; i < zip_texts.size(); ++i) {
    samapi::StationEntry station;
    std::string suffix;
    std::size_t n = i;
    // Writes i in base 26 with a fixed width of four letters, so alphabetical order equals numeric
    // order: 0 gives AAAA, 27 gives AABB. Callsigns would repeat from 456,976 stations on.
    for (int place = 0; place < 4; ++place) {
      suffix.insert(suffix.begin(), static_cast<char>('A' + n % 26));
      n /= 26;
    }
    station.callsign = "N0" + suffix;
    station.licence_class = "E";
    station.last_name = "STATION";
    station.first_name = suffix;
    station.street = "1 MAIN ST";
    station.city = "SPRINGFIELD";
    station.state = "IL";
    station.zip_text = zip_texts[i];
    stations.push_back(station);
  }
  return stations;
}

void patch_zip_text(const std::string& sam_directory, std::int32_t record_number, const std::string& zip_text) {
  const std::string path = sam_directory + "/" + samapi::CALLBOOK_DATABASE_NAME;
  sqlite3* database = nullptr;
  if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  sqlite3_stmt* read = nullptr;
  sqlite3_prepare_v2(database, "SELECT record FROM records WHERE number = ?1", -1, &read, nullptr);
  sqlite3_bind_int(read, 1, record_number);
  if (sqlite3_step(read) != SQLITE_ROW) throw std::runtime_error("no such record");
  // The blob belongs to the statement and is gone once that is finalized, so it is copied first.
  std::string record(static_cast<const char*>(sqlite3_column_blob(read, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(read, 0)));
  sqlite3_finalize(read);
  // The zip text occupies bytes 140 to 145 of the record. A shorter text is padded with NULs,
  // which also clears the old digits; anything past six characters is cut off.
  for (std::size_t i = 0; i < 6; ++i) record[140 + i] = i < zip_text.size() ? zip_text[i] : '\0';
  sqlite3_stmt* write = nullptr;
  sqlite3_prepare_v2(database, "UPDATE records SET record = ?1 WHERE number = ?2", -1, &write, nullptr);
  sqlite3_bind_blob(write, 1, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(write, 2, record_number);
  // The result is kept until the statement and the database are closed, and only then turned into
  // an exception. An UPDATE that matches no row also ends in SQLITE_DONE, but the read above has
  // already shown that the record exists.
  const int stepped = sqlite3_step(write);
  sqlite3_finalize(write);
  sqlite3_close(database);
  if (stepped != SQLITE_DONE) throw std::runtime_error("cannot patch record");
}

std::vector<std::int32_t> DecodedZipIndex::group(std::int32_t zip_code) const {
  // The zip code must lie between 0 and 99999; it is not checked here. A code without records has
  // the same start as its successor, which gives an empty vector.
  const auto begin = static_cast<std::size_t>(start_table[static_cast<std::size_t>(zip_code)]);
  const std::size_t end = zip_code + 1 < common::ZIP_CODE_COUNT
                              ? static_cast<std::size_t>(start_table[static_cast<std::size_t>(zip_code) + 1])
                              : record_list.size();
  return std::vector<std::int32_t>(record_list.begin() + static_cast<std::ptrdiff_t>(begin),
                                   record_list.begin() + static_cast<std::ptrdiff_t>(end));
}

DecodedZipIndex decode_zip_index(const std::string& bytes) {
  if (bytes.size() < static_cast<std::size_t>(common::ZIP_RECORD_LIST_OFFSET)) throw std::runtime_error("short index");
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  DecodedZipIndex index;
  index.header = bytes.substr(0, common::ZIP_INDEX_HEADER_SIZE);
  for (std::int32_t z = 0; z < common::ZIP_CODE_COUNT; ++z) {
    index.start_table.push_back(common::load_i32(data + common::zip_start_entry_offset(z)));
  }
  // Reads whole 4-byte entries only; a tail of one to three bytes is left out of the list.
  for (auto at = static_cast<std::size_t>(common::ZIP_RECORD_LIST_OFFSET); at + 4 <= bytes.size(); at += 4) {
    index.record_list.push_back(common::load_i32(data + at));
  }
  return index;
}

std::string expected_zip_index(const std::string& stamp,
                               const std::map<std::int32_t, std::vector<std::int32_t>>& groups) {
  // Filling with zeros leaves every header byte behind the stamp NUL. The stamp has to fit into
  // the 144-byte header, because the start table follows directly.
  std::string bytes(static_cast<std::size_t>(common::ZIP_RECORD_LIST_OFFSET), '\0');
  std::memcpy(bytes.data(), stamp.data(), stamp.size());
  std::int32_t entries = 0;
  auto next_group = groups.begin();
  for (std::int32_t z = 0; z < common::ZIP_CODE_COUNT; ++z) {
    // The start is stored before the code's own records are counted. With record 1 under 0 and
    // records 2 and 3 under 12345, entry 0 is 0, entries 1 to 12345 are 1 and all later ones are
    // 3. The data pointer is fetched anew each time, since append may move the string.
    common::store_i32(reinterpret_cast<std::uint8_t*>(bytes.data()) + common::zip_start_entry_offset(z), entries);
    // One walk suffices because the map is sorted by zip code. A key outside 0 to 99999 would
    // never match, and a negative one would hold back all groups behind it.
    if (next_group == groups.end() || next_group->first != z) continue;
    for (std::int32_t record_number : next_group->second) {
      std::uint8_t entry[4];
      common::store_i32(entry, record_number);
      bytes.append(reinterpret_cast<const char*>(entry), 4);
      ++entries;
    }
    ++next_group;
  }
  return bytes;
}

std::string mask_dates(const std::string& output) {
  // The day must have two digits, so "05" is masked, while a day padded with a blank stays and
  // makes the comparison fail.
  static const std::regex date_line(
      "Today's date and time: [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} "
      "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n");
  return std::regex_replace(output, date_line, "Today's date and time: <DATE>\n");
}

std::string expected_run_output(const std::string& stamp, const std::vector<int>& pass1_figures) {
  // The stamp brings its own line end, if it has one; the two newlines here are added in any case.
  std::string text = "\nVersion date is " + stamp + "\n\n";
  text += "\nKORVEL.EXE Version 0.01 Zip code index builder for the callbook service\n\n";
  text += "Starting first part\n";
  text += "Approximate time on a 386/40 is 80 minutes\n";
  text += "Today's date and time: <DATE>\n\n";
  // A two-digit figure takes 14 characters and the NUL, so 16 bytes are enough.
  char figure[16];
  for (int percent : pass1_figures) {
    std::snprintf(figure, sizeof figure, "%2d %% Complete\r", percent);
    text += figure;
  }
  text += "Starting second part\n";
  text += "Approximate time on a 386/40 is 15 minutes\n";
  text += "\nToday's date and time: <DATE>\n\n";
  // The second part shows one figure per bucket, 0 to 99, whatever the size of the callbook.
  for (int bucket = 0; bucket < 100; ++bucket) {
    std::snprintf(figure, sizeof figure, "%2d %% Complete\r", bucket);
    text += figure;
  }
  text += "\nToday's date and time: <DATE>\n\n";
  return text;
}

}  // namespace zipindex_test
