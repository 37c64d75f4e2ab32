// The callbook writer: gathers normalised stations, numbers them, and writes the SQLite
// database, samdb1.dat, the three date files, the zip table and the manifest.
#include "samapi/engine/callbook_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/callbook_record.h"
#include "common/le_bytes.h"
#include "platform/dos_path.h"
#include "samapi/engine/callbook_schema.h"
#include "samapi/engine/release_files.h"
#include "samapi/engine/sqlite_handle.h"
#include "samapi/engine/station_text.h"

namespace samapi {

namespace {

bool execute(sqlite3* database, const char* sql, std::string& error) { return execute_sql(database, sql, error); }

bool step_done(sqlite3_stmt* statement) {
  const bool ok = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return ok;
}

// Stations given in any order wait in a temporary table of the callbook's own
// connection (on disk, in SQLite's temporary files) until finish numbers them, so a
// callbook of any size is written in the memory of SQLite's page cache and its sorts;
// stations given in callsign order are numbered as they come and never wait:
//   station(callsign PRIMARY KEY, record, grant, expiry, birth) WITHOUT ROWID
//       the encoded record, numbers still zero; a later station replaces an earlier
//   name_order(name, number)   the name key of each record, for the name index
// A record holds its name-index position, so the stations go through twice: first for
// their names, then, the positions known, to write each record once.
constexpr const char* STAGING_SQL =
    "CREATE TEMP TABLE station(callsign BLOB PRIMARY KEY, record BLOB NOT NULL, grant_date INTEGER NOT NULL,"
    " expiry_date INTEGER NOT NULL, birth_day INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TEMP TABLE name_order(name BLOB NOT NULL, number INTEGER NOT NULL);";

constexpr std::size_t POSITION_AT = 4, GROUP_AT = 8;  // the record's name-index position and group

// 4 MiB of pages for the callbook and 2 MiB for the staging tables: every table is
// written in the order of its key, so few pages are needed at a time, and more buys no
// speed but costs a small machine's memory. SQLite's sorts take the main cache's size
// as their memory, and run in this thread: each helper thread would hold another such
// buffer.
constexpr const char* SETTINGS_SQL =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; PRAGMA temp_store=FILE;"
    "PRAGMA cache_size=-4096; PRAGMA temp.cache_size=-2048; PRAGMA temp.journal_mode=OFF; PRAGMA threads=0;";

class SqliteCallbookWriter final : public CallbookWriter {
 public:
  SqliteCallbookWriter(std::string directory, bool in_callsign_order)
      : directory_(std::move(directory)), in_callsign_order_(in_callsign_order) {}

  void add_station(const StationEntry& station) override {
    const common::CallbookRecord record = make_callbook_record(station);
    if (record.callsign[0] == '\0' || !error_.empty() || !open_database()) return;
    Staged staged;
    common::encode_callbook_record(record, staged.record.data());
    staged.grant = pack_date(station.grant);
    staged.expiry = pack_date(station.expiry);
    staged.birth = static_cast<std::uint16_t>(day_of_year(station.birth));
    const std::string_view callsign = record_callsign(staged.record.data());
    if (in_callsign_order_ ? !take_in_order(staged, callsign) : !stage(staged, callsign)) return;
    if ((!in_callsign_order_ || naming_done_) && !add_details(callsign, station)) database_failed();
  }

  bool start_records(std::string& error) override {
    if (!in_callsign_order_ || naming_done_) error_ = "callbook writer: the stations can be given again only once";
    if (!error_.empty() || !open_database() || !write_pending() || !number_names()) {
      error = error_;
      return false;
    }
    return true;
  }

  void set_zip_information(const std::map<std::string, std::string>& zip_texts) override {
    files_.set_zip_information(zip_texts);
  }

  bool finish(const ReleaseInfo& release, std::string& error) override {
    std::string stamp_line;
    if (!stamp_line_of(release, stamp_line, error)) return false;
    if (in_callsign_order_ && !naming_done_ && error_.empty())
      error_ = "callbook writer: the stations in callsign order must be given twice";
    if (!error_.empty() || !open_database() ||
        !(in_callsign_order_ ? write_pending() && all_named() : write_staged()) || !files_.close(stamp_line, error_) ||
        !files_.write_zips(database_.get(), error_) || !write_meta(release) || !finish_ranks() ||
        !execute(database_.get(), "COMMIT;", error_)) {
      error = error_;
      return false;
    }
    add_.reset();
    add_details_.reset();
    add_record_.reset();
    add_name_.reset();
    return close_written(database_, host_directory_ + "/" + CALLBOOK_DATABASE_NAME, error) &&
           files_.write_stamp_and_manifest(stamp_line, release, station_count_, error);
  }

 private:
  // Opens the database and its staging tables at the first station; false (with the
  // message kept for finish) when that fails, now or before.
  bool open_database() {
    if (database_) return true;
    if (!error_.empty()) return false;
    const std::optional<std::string> directory = platform::resolve_dos_path(directory_);
    if (!directory) {
      error_ = "cannot reach " + directory_;
      return false;
    }
    host_directory_ = *directory;
    const std::string path = host_directory_ + "/" + CALLBOOK_DATABASE_NAME;
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database database(raw);
    if (opened != SQLITE_OK) {
      error_ = "cannot create " + path;
      return false;
    }
    const std::string settings =
        std::string(SETTINGS_SQL) + "PRAGMA application_id=" + std::to_string(CALLBOOK_APPLICATION_ID) + ";";
    // The tables are filled in the order of their indexes, so the indexes grow at their
    // ends as the rows come, and no sort of all records or names is needed to build them.
    if (!execute(raw, settings.c_str(), error_) || !execute(raw, STAGING_SQL, error_) ||
        !execute(raw, "BEGIN;", error_) || !execute(raw, CALLBOOK_TABLES_SQL, error_) ||
        !execute(raw, CALLBOOK_INDEXES_SQL, error_)) {
      return false;
    }

    add_ = prepare(raw, "INSERT OR REPLACE INTO station VALUES(?1, ?2, ?3, ?4, ?5)");
    add_details_ = prepare(raw, INSERT_DETAILS_SQL);
    add_record_ = prepare(raw, "INSERT INTO records(number, callsign, record) VALUES(?1, ?2, ?3)");
    add_name_ = prepare(raw, "INSERT INTO name_order VALUES(?1, ?2)");
    if (!add_ || !add_details_ || !add_record_ || !add_name_) {
      error_ = std::string("callbook database: ") + sqlite3_errmsg(raw);
      return false;
    }
    if (!files_.open(host_directory_, error_)) return false;
    database_ = std::move(database);
    return true;
  }

  // The details go straight to their table: they are looked up by callsign alone, and
  // a station given again replaces its row as it replaces its record.
  bool add_details(std::string_view callsign, const StationEntry& station) {
    bind_details(add_details_.get(), callsign, station);
    return step_done(add_details_.get());
  }

  bool database_failed() {
    error_ = std::string("callbook database: ") + sqlite3_errmsg(database_.get());
    return false;
  }

  // A station as it waits to be numbered: its encoded record (number still zero) and
  // the values of its date files.
  struct Staged {
    std::array<std::uint8_t, common::CALLBOOK_RECORD_SIZE> record{};
    std::uint16_t grant = 0, expiry = 0, birth = 0;
  };

  bool stage(const Staged& staged, std::string_view callsign) {
    sqlite3_stmt* insert = add_.get();
    sqlite3_bind_blob(insert, 1, callsign.data(), static_cast<int>(callsign.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, staged.record.data(), common::CALLBOOK_RECORD_SIZE, SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, staged.grant);
    sqlite3_bind_int(insert, 4, staged.expiry);
    sqlite3_bind_int(insert, 5, staged.birth);
    return step_done(insert) || database_failed();
  }

  // A station in callsign order waits only for the next one, which may replace it.
  bool take_in_order(const Staged& staged, std::string_view callsign) {
    if (has_pending_) {
      const std::string_view pending = record_callsign(pending_.record.data());
      if (callsign < pending) {
        error_ = "callbook writer: station " + std::string(callsign) + " came after " + std::string(pending) +
                 ", out of callsign order";
        return false;
      }
      if (callsign != pending && !emit(pending_)) return false;
    }
    pending_ = staged;
    has_pending_ = true;
    return true;
  }

  // The station of the first time through goes to the name index, of the second to
  // the records.
  bool emit(Staged& staged) { return naming_done_ ? write_record(staged) : add_name(staged); }

  bool write_pending() {
    const bool ok = !has_pending_ || emit(pending_);
    has_pending_ = false;
    return ok;
  }

  bool add_name(const Staged& staged) {
    const std::string key = name_key(staged.record.data());
    sqlite3_bind_blob(add_name_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(add_name_.get(), 2, named_++);
    return step_done(add_name_.get()) || database_failed();
  }

  bool all_named() {
    if (station_count_ == named_) return true;
    error_ = "callbook writer: the stations given the second time are not those of the first";
    return false;
  }

  // Both times through the staging table, in callsign order.
  bool write_staged() { return each_staged() && number_names() && each_staged(); }

  bool each_staged() {
    Statement stations =
        prepare(database_.get(), "SELECT record, grant_date, expiry_date, birth_day FROM station ORDER BY callsign");
    if (!stations) return database_failed();
    Staged staged;
    int rc;
    while ((rc = sqlite3_step(stations.get())) == SQLITE_ROW) {
      if (sqlite3_column_bytes(stations.get(), 0) != static_cast<int>(common::CALLBOOK_RECORD_SIZE)) {
        error_ = "callbook database: a staged record is damaged";
        return false;
      }
      std::memcpy(staged.record.data(), sqlite3_column_blob(stations.get(), 0), common::CALLBOOK_RECORD_SIZE);
      staged.grant = static_cast<std::uint16_t>(sqlite3_column_int(stations.get(), 1));
      staged.expiry = static_cast<std::uint16_t>(sqlite3_column_int(stations.get(), 2));
      staged.birth = static_cast<std::uint16_t>(sqlite3_column_int(stations.get(), 3));
      if (!emit(staged)) return false;
    }
    return rc == SQLITE_DONE || database_failed();
  }

  // Writes the name index, and readies each record's position in it for the records.
  bool number_names() {
    naming_done_ = true;
    if (!write_names()) return false;
    ranks_ = prepare(database_.get(), "SELECT number, position FROM names ORDER BY number");
    return ranks_ || database_failed();
  }

  // The name-index position and group of record n, which the ranks give in record
  // order; the group of a position is the last group that starts at or before it.
  bool take_ranks(std::int64_t n, std::uint8_t* record) {
    if (sqlite3_step(ranks_.get()) != SQLITE_ROW || sqlite3_column_int64(ranks_.get(), 0) != n) {
      error_ = "callbook writer: the stations given the second time are not those of the first";
      return false;
    }
    const std::int64_t position = sqlite3_column_int64(ranks_.get(), 1);
    const auto group = std::upper_bound(group_starts_.begin(), group_starts_.end(), position) - group_starts_.begin();
    common::store_i32(record + POSITION_AT, static_cast<std::int32_t>(position));
    common::store_i32(record + GROUP_AT, static_cast<std::int32_t>(group));
    return true;
  }

  bool finish_ranks() {
    const bool ended = sqlite3_step(ranks_.get()) == SQLITE_DONE;
    ranks_.reset();
    return ended || all_named();
  }

  // Numbers the next station in callsign order (dense from 0) and writes its record
  // with its name-index position and group, its dates and its zip count.
  bool write_record(Staged& staged) {
    std::uint8_t* record = staged.record.data();
    const std::int64_t n = station_count_;
    common::store_i32(record, static_cast<std::int32_t>(n));
    if (!take_ranks(n, record)) return false;
    sqlite3_bind_int64(add_record_.get(), 1, n);
    const std::string_view callsign = record_callsign(record);
    sqlite3_bind_blob(add_record_.get(), 2, callsign.data(), static_cast<int>(callsign.size()), SQLITE_STATIC);
    sqlite3_bind_blob(add_record_.get(), 3, record, common::CALLBOOK_RECORD_SIZE, SQLITE_STATIC);
    if (!step_done(add_record_.get())) return database_failed();
    files_.add(record, staged.grant, staged.expiry, staged.birth);
    ++station_count_;
    return true;
  }

  // Writes the name index: the records in name order, equal names by record number; a
  // name group is a run of one last name, and the first position of each is kept for
  // the records.
  bool write_names() {
    Statement by_name = prepare(database_.get(), "SELECT name, number FROM name_order ORDER BY name, number");
    Statement names = prepare(database_.get(),
                              "INSERT INTO names(position, last, first, initial, number) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (!by_name || !names) return database_failed();
    std::int64_t position = 0;
    std::string last;
    int rc;
    while ((rc = sqlite3_step(by_name.get())) == SQLITE_ROW) {
      const std::string_view key(static_cast<const char*>(sqlite3_column_blob(by_name.get(), 0)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(by_name.get(), 0)));
      const std::size_t first_at = key.find('\0') + 1, initial_at = key.find('\0', first_at) + 1;
      const std::string_view last_name = key.substr(0, first_at - 1);
      const std::string_view first = key.substr(first_at, initial_at - 1 - first_at);
      const std::string_view initial = key.substr(initial_at, key.size() - 1 - initial_at);
      ++position;
      if (position == 1 || last_name != last) {
        group_starts_.push_back(position);
        last = last_name;
      }
      sqlite3_bind_int64(names.get(), 1, position);
      sqlite3_bind_blob(names.get(), 2, last_name.data(), static_cast<int>(last_name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(names.get(), 3, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
      sqlite3_bind_blob(names.get(), 4, initial.data(), static_cast<int>(initial.size()), SQLITE_STATIC);
      sqlite3_bind_int64(names.get(), 5, sqlite3_column_int64(by_name.get(), 1));
      if (!step_done(names.get())) return database_failed();
    }
    return rc == SQLITE_DONE || database_failed();
  }

  bool write_meta(const ReleaseInfo& release) {
    Statement meta = prepare(database_.get(), "INSERT INTO meta(key, value) VALUES(?1, ?2)");
    if (!meta) return database_failed();
    // The ends of the two numbered tables, which the engine checks the count against.
    const std::string count = std::to_string(station_count_);
    const std::string last_number = std::to_string(station_count_ - 1);
    const std::pair<const char*, std::string> meta_rows[] = {{"format", CALLBOOK_FORMAT},
                                                             {META_RECORD_COUNT, count},
                                                             {"version_stamp", release.version_stamp},
                                                             {META_LAST_NUMBER, last_number},
                                                             {META_LAST_POSITION, count}};
    for (const auto& [key, value] : meta_rows) {
      sqlite3_bind_text(meta.get(), 1, key, -1, SQLITE_STATIC);
      sqlite3_bind_text(meta.get(), 2, value.c_str(), -1, SQLITE_STATIC);
      if (!step_done(meta.get())) return database_failed();
    }
    return true;
  }

  std::string directory_;
  std::string host_directory_;
  Database database_;
  bool in_callsign_order_;
  Statement add_;
  Statement add_details_;
  Statement add_record_;
  Statement add_name_;
  Statement ranks_;
  bool naming_done_ = false;
  std::int64_t named_ = 0;
  std::vector<std::int64_t> group_starts_;  // the first name-index position of each group
  Staged pending_;
  bool has_pending_ = false;
  ReleaseFiles files_;
  std::string error_;  // the first failure, reported by finish
  std::int64_t station_count_ = 0;
};

}  // namespace

std::unique_ptr<CallbookWriter> CallbookWriter::create(const std::string& directory) {
  return std::make_unique<SqliteCallbookWriter>(directory, false);
}

std::unique_ptr<CallbookWriter> CallbookWriter::create_in_callsign_order(const std::string& directory) {
  return std::make_unique<SqliteCallbookWriter>(directory, true);
}

}  // namespace samapi
