// Searches walk the callsign index or the name index from the pattern's fixed start to
// the end of that start's run, testing every pattern on the decoded record; the page's
// offset counts matches, so a page costs the matches before it and no more.
#include "samapi/engine/station_book.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "samapi/engine/callbook_schema.h"
#include "samapi/engine/daily_layer.h"
#include "samapi/engine/direct_path_vfs.h"
#include "samapi/engine/sqlite_handle.h"
#include "samapi/engine/wildcard.h"

namespace samapi {

namespace {

constexpr const char* DETAIL_COLUMNS =
    ", d.usi, d.frn, d.applicant_type, d.trustee_call, d.trustee_name, d.previous_call, d.previous_class,"
    " d.attention, d.qualifications, d.grant_date, d.expiry_date, d.last_action";
constexpr const char* DETAIL_JOIN = " LEFT JOIN details AS d ON d.callsign = r.callsign";
constexpr const char* LAYER_DETAIL_JOIN = " LEFT JOIN layer.details AS d ON d.callsign = r.callsign";
constexpr const char* UNMASKED = " AND r.number NOT IN (SELECT base_number FROM layer.masked)";

CivilDate date_of(std::int64_t key) {
  if (key <= 0) return {};
  return CivilDate{static_cast<int>(key / 10000), static_cast<int>(key / 100 % 100), static_cast<int>(key % 100)};
}

std::string text_of(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column)) : "";
}

// The station of a row whose first column is the record and, when the release keeps
// them, the details after it. A record of the base under a daily's layer (the row's
// column 13 is 0) is given its numbers in the release.
std::optional<BookStation> station_of(sqlite3_stmt* row, DailyLayer* layer) {
  if (sqlite3_column_bytes(row, 0) != static_cast<int>(common::CALLBOOK_RECORD_SIZE)) return std::nullopt;
  std::uint8_t bytes[common::CALLBOOK_RECORD_SIZE];
  std::memcpy(bytes, sqlite3_column_blob(row, 0), sizeof bytes);
  if (layer && sqlite3_column_int(row, 13) == 0 && layer->patch_base_record(bytes) != 1) return std::nullopt;
  BookStation station;
  station.record = common::decode_callbook_record(bytes);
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
  SqliteStationBook(Database database, std::string stamp, bool has_details, std::unique_ptr<DailyLayer> layer)
      : database_(std::move(database)), stamp_(std::move(stamp)), layer_(std::move(layer)) {
    const std::string columns = std::string("SELECT r.record") + (has_details ? DETAIL_COLUMNS : "");
    const std::string join = has_details ? DETAIL_JOIN : "";
    const std::string in_callsign_run = " WHERE r.callsign >= ?1 AND r.callsign < ?2";
    const std::string in_name_run = " WHERE n.last >= ?1 AND n.last < ?2";
    const std::string name_join = " JOIN records AS r ON r.number = n.number";
    if (!layer_) {
      by_callsign_ = prepare(database_.get(), columns + " FROM records AS r" + join + " WHERE r.callsign = ?1");
      callsign_run_ =
          prepare(database_.get(), columns + " FROM records AS r" + join + in_callsign_run + " ORDER BY r.callsign");
      name_run_ = prepare(database_.get(), columns + " FROM names AS n" + name_join + join + in_name_run +
                                               " ORDER BY n.last, n.first, n.initial, n.number");
      return;
    }
    // Over a layer the base's rows it masks are left out and its own rows merged in:
    // column 13 tells the layer's from the base's, and the order of equal names is
    // that of their callsigns, as it is of their record numbers.
    const std::string base = columns + ", 0 AS layered, r.callsign AS k";
    const std::string own = columns + ", 1, r.callsign";
    by_callsign_ = prepare(database_.get(), base + " FROM main.records AS r" + join + " WHERE r.callsign = ?1" +
                                                UNMASKED + " UNION ALL " + own + " FROM layer.records AS r" +
                                                LAYER_DETAIL_JOIN + " WHERE r.callsign = ?1 ORDER BY layered DESC");
    callsign_run_ = prepare(database_.get(), base + " FROM main.records AS r" + join + in_callsign_run + UNMASKED +
                                                 " UNION ALL " + own + " FROM layer.records AS r" + LAYER_DETAIL_JOIN +
                                                 in_callsign_run + " ORDER BY k");
    const std::string name_key = ", n.last AS l, n.first AS f, n.initial AS i";
    name_run_ = prepare(database_.get(),
                        base + name_key + " FROM main.names AS n JOIN main.records AS r ON r.number = n.number" + join +
                            in_name_run + UNMASKED + " UNION ALL " + own + ", n.last, n.first, n.initial" +
                            " FROM layer.names AS n JOIN layer.records AS r ON r.number = n.number" +
                            LAYER_DETAIL_JOIN + in_name_run + " ORDER BY l, f, i, k");
  }

  bool usable() const { return by_callsign_ && callsign_run_ && name_run_; }

  const std::string& stamp() const override { return stamp_; }

  std::optional<BookStation> find(const std::string& callsign) override {
    sqlite3_stmt* query = by_callsign_.get();
    bind_bytes(query, 1, callsign);
    std::optional<BookStation> station;
    if (sqlite3_step(query) == SQLITE_ROW) station = station_of(query, layer_.get());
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
      std::optional<BookStation> station = station_of(query, layer_.get());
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
  std::unique_ptr<DailyLayer> layer_;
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
  stamp_query.reset();
  std::unique_ptr<DailyLayer> layer;
  const std::string layer_path = *directory + "/" + CALLBOOK_LAYER_NAME;
  if (platform::file_exists(layer_path)) {
    const std::optional<std::int64_t> count =
        single_integer(raw, std::string("SELECT value FROM meta WHERE key = '") + META_RECORD_COUNT + "'");
    layer = count ? DailyLayer::attach(raw, layer_path, stamp, *count) : nullptr;
    if (!layer) return nullptr;
    Statement layer_stamp = prepare(raw, "SELECT value FROM layer.meta WHERE key = 'version_stamp'");
    if (!layer_stamp || sqlite3_step(layer_stamp.get()) != SQLITE_ROW) return nullptr;
    stamp = text_of(layer_stamp.get(), 0);
  }
  stamp.erase(std::min(stamp.find_first_of("\r\n"), stamp.size()));
  const bool has_details =
      single_integer(raw, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'details'").value_or(0) >
      0;
  auto book = std::make_unique<SqliteStationBook>(std::move(database), std::move(stamp), has_details, std::move(layer));
  if (!book->usable()) return nullptr;
  return book;
}

}  // namespace samapi
