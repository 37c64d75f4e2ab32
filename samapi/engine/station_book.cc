// Searches walk the callsign index or the name index from the pattern's fixed start to
// the end of that start's run, testing every pattern on the decoded record; the page's
// offset counts matches, so a page costs the matches before it and no more.
#include "samapi/engine/station_book.h"

#include <algorithm>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "samapi/engine/callbook_schema.h"
#include "samapi/engine/direct_path_vfs.h"
#include "samapi/engine/sqlite_handle.h"
#include "samapi/engine/wildcard.h"

namespace samapi {

namespace {

constexpr const char* DETAIL_COLUMNS =
    ", d.usi, d.frn, d.applicant_type, d.trustee_call, d.trustee_name, d.previous_call, d.previous_class,"
    " d.attention, d.qualifications, d.grant_date, d.expiry_date, d.last_action";
constexpr const char* DETAIL_JOIN = " LEFT JOIN details AS d ON d.callsign = r.callsign";

CivilDate date_of(std::int64_t key) {
  if (key <= 0) return {};
  return CivilDate{static_cast<int>(key / 10000), static_cast<int>(key / 100 % 100), static_cast<int>(key % 100)};
}

std::string text_of(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column)) : "";
}

// The station of a row whose first column is the record and, when the release keeps
// them, the details after it.
std::optional<BookStation> station_of(sqlite3_stmt* row) {
  if (sqlite3_column_bytes(row, 0) != static_cast<int>(common::CALLBOOK_RECORD_SIZE)) return std::nullopt;
  BookStation station;
  station.record = common::decode_callbook_record(static_cast<const std::uint8_t*>(sqlite3_column_blob(row, 0)));
  if (sqlite3_column_count(row) < 13 || sqlite3_column_type(row, 1) == SQLITE_NULL) return station;
  StationDetails& d = station.details;
  d.usi = static_cast<std::uint32_t>(sqlite3_column_int64(row, 1));
  std::string* texts[] = {&d.frn,          &d.applicant_type,    &d.trustee_callsign,
                          &d.trustee_name, &d.previous_callsign, &d.previous_class,
                          &d.attention,    &d.qualifications};
  int column = 2;
  for (std::string* text : texts) *text = text_of(row, column++);
  station.grant = date_of(sqlite3_column_int64(row, 10));
  station.expiry = date_of(sqlite3_column_int64(row, 11));
  d.last_action = date_of(sqlite3_column_int64(row, 12));
  return station;
}

bool matches(const std::string& pattern, const char* text) { return pattern.empty() || wildcard_match(pattern, text); }

bool station_matches(const StationQuery& q, const common::CallbookRecord& r) {
  return matches(q.callsign, r.callsign) && matches(q.last_name, r.last_name) && matches(q.first_name, r.first_name) &&
         matches(q.state, r.state) && matches(q.zip, r.zip_text);
}

class SqliteStationBook final : public StationBook {
 public:
  SqliteStationBook(Database database, std::string stamp, bool has_details)
      : database_(std::move(database)), stamp_(std::move(stamp)) {
    const std::string columns = std::string("SELECT r.record") + (has_details ? DETAIL_COLUMNS : "");
    const std::string join = has_details ? DETAIL_JOIN : "";
    by_callsign_ = prepare(database_.get(), columns + " FROM records AS r" + join + " WHERE r.callsign = ?1");
    callsign_run_ = prepare(database_.get(), columns + " FROM records AS r" + join +
                                                 " WHERE r.callsign >= ?1 AND r.callsign < ?2 ORDER BY r.callsign");
    name_run_ = prepare(database_.get(), columns + " FROM names AS n JOIN records AS r ON r.number = n.number" + join +
                                             " WHERE n.last >= ?1 AND n.last < ?2"
                                             " ORDER BY n.last, n.first, n.initial, n.number");
  }

  bool usable() const { return by_callsign_ && callsign_run_ && name_run_; }

  const std::string& stamp() const override { return stamp_; }

  std::optional<BookStation> find(const std::string& callsign) override {
    sqlite3_stmt* query = by_callsign_.get();
    bind_bytes(query, 1, callsign);
    std::optional<BookStation> station;
    if (sqlite3_step(query) == SQLITE_ROW) station = station_of(query);
    sqlite3_reset(query);
    return station;
  }

  std::optional<SearchResult> search(const StationQuery& q) override {
    if (!query_has_start(q)) return std::nullopt;
    const bool by_call = fixed_prefix(q.callsign).size() >= MIN_FIXED;
    const std::string start(fixed_prefix(by_call ? q.callsign : q.last_name));
    sqlite3_stmt* query = by_call ? callsign_run_.get() : name_run_.get();
    bind_bytes(query, 1, start);
    bind_bytes(query, 2, start + '\xFF');
    SearchResult result;
    std::size_t skipped = 0;
    int stepped;
    while ((stepped = sqlite3_step(query)) == SQLITE_ROW) {
      std::optional<BookStation> station = station_of(query);
      if (!station) break;
      if (!station_matches(q, station->record)) continue;
      if (skipped < q.offset) {
        ++skipped;
      } else if (result.stations.size() < q.limit) {
        result.stations.push_back(std::move(*station));
      } else {
        result.more = true;
        break;
      }
    }
    const bool failed = stepped != SQLITE_ROW && stepped != SQLITE_DONE;
    sqlite3_reset(query);
    if (failed) return std::nullopt;
    return result;
  }

 private:
  Database database_;
  std::string stamp_;
  Statement by_callsign_;
  Statement callsign_run_;
  Statement name_run_;
};

}  // namespace

bool query_has_start(const StationQuery& q) {
  return fixed_prefix(q.callsign).size() >= MIN_FIXED ||
         (q.callsign.empty() && fixed_prefix(q.last_name).size() >= MIN_FIXED);
}

std::unique_ptr<StationBook> StationBook::open(const std::string& sam_directory) {
  const std::optional<std::string> directory = platform::resolve_dos_path(sam_directory);
  if (!directory) return nullptr;
  const std::string path = *directory + "/" + CALLBOOK_DATABASE_NAME;
  if (!platform::file_exists(path)) return nullptr;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(read_only_uri(path).c_str(), &raw,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, direct_path_vfs());
  Database database(raw);
  if (opened != SQLITE_OK || single_integer(raw, "PRAGMA application_id") != CALLBOOK_APPLICATION_ID) return nullptr;
  Statement stamp_query = prepare(raw, "SELECT value FROM meta WHERE key = 'version_stamp'");
  if (!stamp_query || sqlite3_step(stamp_query.get()) != SQLITE_ROW) return nullptr;
  std::string stamp = text_of(stamp_query.get(), 0);
  stamp.erase(std::min(stamp.find_first_of("\r\n"), stamp.size()));
  stamp_query.reset();
  const bool has_details =
      single_integer(raw, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'details'").value_or(0) >
      0;
  auto book = std::make_unique<SqliteStationBook>(std::move(database), std::move(stamp), has_details);
  if (!book->usable()) return nullptr;
  return book;
}

}  // namespace samapi
