// Searches walk the callsign index or the name index from the pattern's fixed start to
// the end of that start's run, testing the patterns the index holds on its rows and the
// others on the decoded record; the page's offset counts matches. What a search may
// read is bounded before it reads a station: the rows its start selects, counted
// through the index.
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

// Where a search starts: the index it walks and its pattern's fixed start there.
struct SearchStart {
  bool by_callsign = false;
  std::string prefix;
  // The pattern is its fixed start and a *, and no other is given: every row the
  // start selects matches, so a page reads only the rows up to its end.
  bool every_row_matches = false;
  // A pattern the index rows do not hold is given: each row's station must be read.
  bool stations_decide = false;
};

std::optional<SearchStart> search_start(const StationQuery& q) {
  SearchStart start;
  start.by_callsign = fixed_prefix(q.callsign).size() >= MIN_FIXED;
  if (!start.by_callsign && !(q.callsign.empty() && fixed_prefix(q.last_name).size() >= MIN_FIXED)) {
    return std::nullopt;
  }
  const std::string& pattern = start.by_callsign ? q.callsign : q.last_name;
  start.prefix = fixed_prefix(pattern);
  const bool others_empty = q.first_name.empty() && q.state.empty() && q.zip.empty() &&
                            (start.by_callsign ? q.last_name.empty() : q.callsign.empty());
  start.every_row_matches = others_empty && pattern.size() > start.prefix.size() &&
                            pattern.find_first_not_of('*', start.prefix.size()) == std::string::npos;
  start.stations_decide =
      !q.state.empty() || !q.zip.empty() || (start.by_callsign && (!q.last_name.empty() || !q.first_name.empty()));
  return start;
}

// Why a search is refused and what to change, in words.
std::string refusal_of(const SearchStart& start, std::size_t most_selected, bool stations_read) {
  const std::string field = start.by_callsign ? "callsign" : "last name";
  std::string refusal = "the start \"" + start.prefix + "\" of the " + field + " selects more stations than the " +
                        std::to_string(most_selected) + " a search may read";
  if (stations_read) refusal += " when it tests each station's state, zip or name";
  refusal += ": give more of the " + field + " before its first * or ?";
  if (start.every_row_matches) refusal += ", or a smaller offset";
  return refusal;
}

// A search's walk of its index: each row's key fields, tested against the patterns they
// can decide before the station is read.
struct IndexWalk {
  sqlite3_stmt* keys;    // rows of the run: callsign, number or last, first, number
  sqlite3_stmt* counts;  // rows of the run, counted up to ?3
};

// The rows of a run, counted through an index: at most LIMIT ?3 of each table's.
std::string run_count_sql(const std::string& table, const std::string& key) {
  return "SELECT count(*) FROM (SELECT 1 FROM " + table + " WHERE " + key + " >= ?1 AND " + key + " < ?2 LIMIT ?3)";
}

class SqliteStationBook final : public StationBook {
 public:
  SqliteStationBook(Database database, std::string stamp, bool has_details, std::unique_ptr<DailyLayer> layer)
      : database_(std::move(database)), stamp_(std::move(stamp)), layer_(std::move(layer)) {
    const std::string columns = std::string("SELECT r.record") + (has_details ? DETAIL_COLUMNS : "");
    const std::string join = has_details ? DETAIL_JOIN : "";
    const std::string in_callsign_run = " WHERE r.callsign >= ?1 AND r.callsign < ?2";
    const std::string in_name_run = " WHERE n.last >= ?1 AND n.last < ?2";
    if (!layer_) {
      by_callsign_ = prepare(database_.get(), columns + " FROM records AS r" + join + " WHERE r.callsign = ?1");
      by_number_ = prepare(database_.get(), columns + " FROM records AS r" + join + " WHERE r.number = ?1");
      record_by_number_ = prepare(database_.get(), "SELECT record FROM records WHERE number = ?1");
      callsign_keys_ = prepare(database_.get(),
                               "SELECT callsign, number FROM records WHERE callsign >= ?1 AND callsign < ?2"
                               " ORDER BY callsign");
      callsign_count_ = prepare(database_.get(), run_count_sql("records", "callsign"));
      name_keys_ = prepare(database_.get(),
                           "SELECT last, first, number FROM names WHERE last >= ?1 AND last < ?2"
                           " ORDER BY last, first, initial, number");
      name_count_ = prepare(database_.get(), run_count_sql("names", "last"));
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
    callsign_count_ = prepare(database_.get(), "SELECT (" + run_count_sql("main.records", "callsign") + ") + (" +
                                                   run_count_sql("layer.records", "callsign") + ")");
    name_count_ = prepare(database_.get(), "SELECT (" + run_count_sql("main.names", "last") + ") + (" +
                                               run_count_sql("layer.names", "last") + ")");
  }

  bool usable() const {
    if (layer_) return by_callsign_ && callsign_run_ && name_run_ && callsign_count_ && name_count_;
    return by_callsign_ && by_number_ && record_by_number_ && callsign_keys_ && callsign_count_ && name_keys_ &&
           name_count_;
  }

  const std::string& stamp() const override { return stamp_; }

  std::optional<BookStation> find(const std::string& callsign) override {
    sqlite3_stmt* query = by_callsign_.get();
    bind_bytes(query, 1, callsign);
    std::optional<BookStation> station;
    if (sqlite3_step(query) == SQLITE_ROW) station = station_of(query, layer_.get());
    sqlite3_reset(query);
    return station;
  }

  // The run's size is counted through the index first, at most one row past the bound,
  // so that a refusal costs no more than the bound's index rows; a page past the run's
  // last row reads nothing more. Over a layer, the walk reads every row's station, so
  // its bound is the one of a search whose stations decide.
  std::optional<SearchResult> search(const StationQuery& q) override {
    const std::optional<SearchStart> start = search_start(q);
    if (!start) return std::nullopt;
    const bool stations_read = start->stations_decide || layer_ != nullptr;
    SearchResult result;
    result.most_selected = stations_read ? std::max<std::size_t>(1, q.most_rows / STATION_READ_ROWS) : q.most_rows;
    const std::string from = start->prefix, to = start->prefix + '\xFF';
    const std::optional<std::size_t> run =
        count_run(start->by_callsign ? callsign_count_.get() : name_count_.get(), from, to, result.most_selected + 1);
    if (!run) return std::nullopt;
    result.run_rows = *run;
    if (*run > result.most_selected && !(start->every_row_matches && q.offset + q.limit <= result.most_selected)) {
      result.too_broad = true;
      result.refusal = refusal_of(*start, result.most_selected, stations_read);
      return result;
    }
    if (q.offset >= *run) return result;
    const bool walked = layer_ ? walk_stations(q, *start, from, to, result) : walk_index(q, *start, from, to, result);
    if (!walked) return std::nullopt;
    return result;
  }

 private:
  // Every row of the run read as a station, the patterns tested on its record.
  bool walk_stations(const StationQuery& q, const SearchStart& start, const std::string& from, const std::string& to,
                     SearchResult& result) {
    sqlite3_stmt* query = start.by_callsign ? callsign_run_.get() : name_run_.get();
    bind_bytes(query, 1, from);
    bind_bytes(query, 2, to);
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
    return !failed;
  }

  // The run's index rows tested on the patterns they hold (the callsign, or the last and
  // first names); a station is read only when the page gives it or its record must
  // decide.
  bool walk_index(const StationQuery& q, const SearchStart& start, const std::string& from, const std::string& to,
                  SearchResult& result) {
    sqlite3_stmt* keys = start.by_callsign ? callsign_keys_.get() : name_keys_.get();
    bind_bytes(keys, 1, from);
    bind_bytes(keys, 2, to);
    std::size_t skipped = 0;
    bool failed = false;
    std::string key, second_key;
    int stepped;
    while ((stepped = sqlite3_step(keys)) == SQLITE_ROW) {
      const bool keys_match = start.by_callsign ? matches(q.callsign, key_text(keys, 0, key))
                                                : matches(q.last_name, key_text(keys, 0, key)) &&
                                                      matches(q.first_name, key_text(keys, 1, second_key));
      if (!keys_match) continue;
      const std::int64_t number = sqlite3_column_int64(keys, start.by_callsign ? 1 : 2);
      if (start.stations_decide) {
        const std::optional<bool> record_matches = record_of_number_matches(number, q);
        if (!record_matches) {
          failed = true;
          break;
        }
        if (!*record_matches) continue;
      }
      if (skipped < q.offset) {
        ++skipped;
      } else if (result.stations.size() < q.limit) {
        std::optional<BookStation> station = station_of_number(number);
        if (!station) {
          failed = true;
          break;
        }
        result.stations.push_back(std::move(*station));
      } else {
        result.more = true;
        break;
      }
    }
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) failed = true;
    sqlite3_reset(keys);
    return !failed;
  }

  // A key field as the record's text of it reads: the index holds it without padding.
  static const char* key_text(sqlite3_stmt* row, int column, std::string& text) {
    const void* bytes = sqlite3_column_blob(row, column);
    text.assign(bytes ? static_cast<const char*>(bytes) : "",
                static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
    return text.c_str();
  }

  static std::optional<std::size_t> count_run(sqlite3_stmt* counts, const std::string& from, const std::string& to,
                                              std::size_t most) {
    bind_bytes(counts, 1, from);
    bind_bytes(counts, 2, to);
    sqlite3_bind_int64(counts, 3, static_cast<sqlite3_int64>(most));
    std::optional<std::size_t> rows;
    if (sqlite3_step(counts) == SQLITE_ROW) rows = static_cast<std::size_t>(sqlite3_column_int64(counts, 0));
    sqlite3_reset(counts);
    return rows;
  }

  // Whether the station's record meets every pattern; nullopt when it cannot be read.
  std::optional<bool> record_of_number_matches(std::int64_t number, const StationQuery& q) {
    sqlite3_stmt* query = record_by_number_.get();
    sqlite3_bind_int64(query, 1, number);
    std::optional<bool> result;
    if (sqlite3_step(query) == SQLITE_ROW &&
        sqlite3_column_bytes(query, 0) == static_cast<int>(common::CALLBOOK_RECORD_SIZE)) {
      const common::CallbookRecord record =
          common::decode_callbook_record(static_cast<const std::uint8_t*>(sqlite3_column_blob(query, 0)));
      result = station_matches(q, record);
    }
    sqlite3_reset(query);
    return result;
  }

  std::optional<BookStation> station_of_number(std::int64_t number) {
    sqlite3_stmt* query = by_number_.get();
    sqlite3_bind_int64(query, 1, number);
    std::optional<BookStation> station;
    if (sqlite3_step(query) == SQLITE_ROW) station = station_of(query, nullptr);
    sqlite3_reset(query);
    return station;
  }

  Database database_;
  std::string stamp_;
  std::unique_ptr<DailyLayer> layer_;
  Statement by_callsign_;
  Statement callsign_run_;  // over a layer: the run's stations in callsign order
  Statement name_run_;      // over a layer: in name order
  Statement by_number_;
  Statement record_by_number_;
  Statement callsign_keys_;
  Statement callsign_count_;
  Statement name_keys_;
  Statement name_count_;
};

}  // namespace

bool query_has_start(const StationQuery& q) { return search_start(q).has_value(); }

std::unique_ptr<StationBook> StationBook::open(const std::string& sam_directory) {
  const std::optional<std::string> directory = platform::resolve_dos_path(sam_directory);
  if (!directory) return nullptr;
  const std::string path = *directory + "/" + CALLBOOK_DATABASE_NAME;
  if (!platform::host_file_exists(path)) return nullptr;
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
  if (platform::host_file_exists(layer_path)) {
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
