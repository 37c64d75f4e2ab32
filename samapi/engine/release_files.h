// What every way of writing a release shares besides its database: the three date
// files and the zip texts, both filled record by record in record-number order, the
// version stamp's line, samdb1.dat with the manifest, and the details row of a station.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/callbook_record.h"
#include "platform/dos_file.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/engine/date_files.h"
#include "samapi/engine/sqlite_handle.h"

namespace samapi {

// The text of a NUL-padded field of an encoded record, without its padding.
std::string_view record_field(const std::uint8_t* record, std::size_t at, std::size_t size);
std::string_view record_callsign(const std::uint8_t* record);

// Last, first and initial of an encoded record, each ended by a zero byte. Fields hold
// no zero byte before their padding, so these keys sort as the padded fields do, last
// name first.
std::string name_key(const std::uint8_t* record);

// Runs sql; false with SQLite's message, as a callbook database's, in error.
bool execute_sql(sqlite3* database, const char* sql, std::string& error);

// Closes a database just written, whose statements are all finalised; false with a
// message naming path.
bool close_written(Database& database, const std::string& path, std::string& error);

// A date as the details table keeps it: YYYYMMDD, 0 for none.
int date_key(const CivilDate& date);

// The statement that stores a station's details, and the binding of its values, which
// must stay in place until the statement is stepped.
constexpr const char* INSERT_DETAILS_SQL =
    "INSERT OR REPLACE INTO details VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
void bind_details(sqlite3_stmt* insert, std::string_view callsign, const StationEntry& station);

// The stamp of a release as its line in samdb1.dat and the date file headers; false
// with a message when it is not one line of 1 to 17 characters.
bool stamp_line_of(const ReleaseInfo& release, std::string& line, std::string& error);

class ReleaseFiles {
 public:
  ReleaseFiles();
  ~ReleaseFiles();

  // The date files in directory (a host path); false with a message.
  bool open(const std::string& directory, std::string& error);
  // The sysop's zip texts by zip code; without them each zip code's most common city
  // and state among the records is its text.
  void set_zip_information(const std::map<std::string, std::string>& zip_texts);
  // The next record in number order with its packed grant and expiry dates and its
  // birth day of the year.
  bool add(const std::uint8_t* record, std::uint16_t grant, std::uint16_t expiry, std::uint16_t birth);
  // Ends the date files with the stamp in their headers and settles the zip texts.
  bool close(const std::string& stamp_line, std::string& error);
  // Fills zips(zip, info) of database: every zip code's text, or those of a layer
  // whose text differs from the base's (zip codes the base has and the release has not
  // go to zips_gone).
  bool write_zips(sqlite3* database, std::string& error) const;
  bool write_zips_over(sqlite3* base, sqlite3* database, std::string& error) const;
  // samdb1.dat and manifest.txt for a release of count records.
  bool write_stamp_and_manifest(const std::string& stamp_line, const ReleaseInfo& release, std::int64_t count,
                                std::string& error) const;

 private:
  class DateFileOutput;
  std::string directory_;
  std::unique_ptr<DateFileOutput> expiry_, grant_, birth_;
  bool dates_written_ = true;
  std::map<std::string, std::map<std::string, int>> zip_counts_;
  std::map<std::string, std::string> zip_information_;
  bool zip_information_given_ = false;
};

}  // namespace samapi
