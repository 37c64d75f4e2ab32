// An import writes the store once into its fresh release directory, in one transaction
// without a journal. An update leaves that file as it is and changes a layer beside it
// (see carried_store.h), a small file of its own fresh directory, also without a
// journal: a killed update's directory is removed whole. The page caches are sized so
// that the store, the staging tables and the sorts of a build stay well inside a small
// machine's memory whatever the number of licences: what does not fit goes to disk.
#include "samapi/import/licence_store.h"

#include <sqlite3.h>

#include "platform/dos_path.h"
#include "samapi/engine/sqlite_handle.h"

namespace samapi::import {

namespace {

constexpr const char* SCHEMA =
    "CREATE TABLE uls_licence(usi INTEGER PRIMARY KEY, status TEXT NOT NULL, grant_date INTEGER NOT NULL,"
    " expiry_date INTEGER NOT NULL, last_action INTEGER NOT NULL, callsign TEXT NOT NULL, station TEXT NOT NULL);"
    "CREATE TABLE canadian_station(callsign TEXT PRIMARY KEY, station TEXT NOT NULL);"
    "CREATE TABLE zip_information(zip TEXT PRIMARY KEY, text TEXT NOT NULL);"
    "CREATE TABLE release(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE applied_daily(action_date INTEGER PRIMARY KEY, file TEXT NOT NULL);";

// The layer of an update over the weekly's store, which it attaches read-only as
// "weekly": the licences the dailies gave (the latest of each USI), every USI a daily
// named (the weekly's rows of those are replaced or withdrawn), and the history. The
// Canadian stations and the zip information are the weekly's.
constexpr const char* LAYER_SCHEMA =
    "CREATE TABLE IF NOT EXISTS uls_licence(usi INTEGER PRIMARY KEY, status TEXT NOT NULL,"
    " grant_date INTEGER NOT NULL, expiry_date INTEGER NOT NULL, last_action INTEGER NOT NULL,"
    " callsign TEXT NOT NULL, station TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS daily_usi(usi INTEGER PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS release(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS applied_daily(action_date INTEGER PRIMARY KEY, file TEXT NOT NULL);";
// A new layer starts with the weekly's history.
constexpr const char* LAYER_HISTORY =
    "INSERT INTO main.release SELECT * FROM weekly.release WHERE NOT EXISTS (SELECT 1 FROM main.release);"
    "INSERT INTO main.applied_daily SELECT * FROM weekly.applied_daily"
    " WHERE NOT EXISTS (SELECT 1 FROM main.applied_daily);";

constexpr const char* STAGING =
    "CREATE TEMP TABLE set_header(usi INTEGER PRIMARY KEY, status TEXT NOT NULL, grant_date INTEGER NOT NULL,"
    " expiry_date INTEGER NOT NULL, last_action INTEGER NOT NULL, callsign TEXT NOT NULL);"
    "CREATE TEMP TABLE set_am(usi INTEGER PRIMARY KEY, operator_class TEXT NOT NULL, previous_call TEXT NOT NULL,"
    " previous_class TEXT NOT NULL, trustee_call TEXT NOT NULL, trustee_name TEXT NOT NULL);"
    "CREATE TEMP TABLE set_usi(usi INTEGER PRIMARY KEY);"
    "CREATE TEMP TABLE set_licence(usi INTEGER PRIMARY KEY, status TEXT NOT NULL, grant_date INTEGER NOT NULL,"
    " expiry_date INTEGER NOT NULL, last_action INTEGER NOT NULL, callsign TEXT NOT NULL, station TEXT NOT NULL);"
    "CREATE TEMP TABLE incomplete(usi INTEGER PRIMARY KEY);";

// 2 MiB of pages for the store itself (written in USI order, so it needs few pages at a
// time) and 2 MiB for the staging tables, whose lookups go by USI too; more buys no
// speed but costs the memory of a small machine. Sorts run in this thread: each helper
// thread would hold a sort buffer of its own.
constexpr const char* CACHE_SETTINGS =
    "PRAGMA temp_store=FILE; PRAGMA cache_size=-2048; PRAGMA temp.cache_size=-2048; PRAGMA temp.journal_mode=OFF;"
    " PRAGMA threads=0;";
constexpr const char* NEW_STORE_SETTINGS =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;";
// A store copied with the log an earlier version left beside it: the lock held alone
// keeps the log's index in memory (no -shm file); the log is folded into the copy at the
// end, so that the new release's store is one plain file again.
constexpr const char* CARRIED_STORE_SETTINGS =
    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; PRAGMA synchronous=OFF;";

enum Query {
  INSERT_HEADER,
  INSERT_USI,
  COUNT_HEADERS,
  INSERT_AM,
  HAS_HEADER,
  FIND_WEEKLY,
  FIND_DAILY,
  INSERT_WEEKLY,
  INSERT_DAILY,
  INSERT_CANADIAN,
  HAS_CANADIAN,
  INSERT_DAILY_FILE,
  QUERY_COUNT
};

const char* const QUERIES[QUERY_COUNT] = {
    "INSERT OR REPLACE INTO set_header VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
    "INSERT OR IGNORE INTO set_usi VALUES(?1)",
    "SELECT count(*) FROM set_header",
    "INSERT OR IGNORE INTO set_am SELECT ?1, ?2, ?3, ?4, ?5, ?6 FROM set_header WHERE usi = ?1",
    "SELECT 1 FROM set_header WHERE usi = ?1",
    "SELECT am.operator_class, am.previous_call, am.previous_class, am.trustee_call, am.trustee_name,"
    " EXISTS(SELECT 1 FROM main.uls_licence WHERE usi = ?1)"
    " FROM set_header h LEFT JOIN set_am am ON am.usi = h.usi WHERE h.usi = ?1",
    "SELECT am.operator_class, am.previous_call, am.previous_class, am.trustee_call, am.trustee_name,"
    " EXISTS(SELECT 1 FROM set_licence WHERE usi = ?1)"
    " FROM set_header h LEFT JOIN set_am am ON am.usi = h.usi WHERE h.usi = ?1",
    "INSERT INTO main.uls_licence SELECT usi, status, grant_date, expiry_date, last_action, callsign, ?2"
    " FROM set_header WHERE usi = ?1",
    "INSERT INTO set_licence SELECT usi, status, grant_date, expiry_date, last_action, callsign, ?2"
    " FROM set_header WHERE usi = ?1",
    "INSERT OR REPLACE INTO canadian_station VALUES(?1, ?2)",
    "SELECT 1 FROM canadian_station WHERE callsign = ?1",
    "INSERT OR REPLACE INTO main.applied_daily VALUES(?1, ?2)",
};

const std::map<std::string, std::string> NO_ZIP_INFORMATION;

// Lets an update read the licences in callsign order without sorting all of them
// again, which would write their whole length to temporary files; an import builds it
// once its own sort is done. Stores made before it was kept get it at their first update.
constexpr const char* BY_CALLSIGN = "CREATE INDEX IF NOT EXISTS main.uls_licence_by_callsign ON uls_licence(callsign);";

bool bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string column_text(sqlite3_stmt* statement, int index) {
  const unsigned char* text = sqlite3_column_text(statement, index);
  return text == nullptr ? std::string()
                         : std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

// Steps a statement that returns no rows (or whose rows do not matter) and readies it
// for the next use.
bool step_done(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// The facts, the dailies applied and the zip information of a store.
bool read_facts(sqlite3* database, ReleaseFacts& facts, std::map<std::string, std::string>& zip_information) {
  Statement facts_query = prepare(database, "SELECT key, value FROM main.release");
  Statement dailies = prepare(database, "SELECT action_date, file FROM main.applied_daily ORDER BY action_date");
  Statement zips = prepare(database, "SELECT zip, text FROM zip_information");
  if (!facts_query || !dailies || !zips) return false;
  facts = ReleaseFacts{};
  int rc;
  while ((rc = sqlite3_step(facts_query.get())) == SQLITE_ROW) {
    std::string key = column_text(facts_query.get(), 0);
    std::string value = column_text(facts_query.get(), 1);
    if (key == "weekly_date") facts.weekly_date = std::atoi(value.c_str());
    else if (key == "include_inactive") facts.include_inactive = value == "1";
    else if (key == "stamp") facts.stamp = value;
  }
  if (rc != SQLITE_DONE) return false;
  while ((rc = sqlite3_step(dailies.get())) == SQLITE_ROW)
    facts.dailies.push_back({sqlite3_column_int(dailies.get(), 0), column_text(dailies.get(), 1)});
  if (rc != SQLITE_DONE) return false;
  while ((rc = sqlite3_step(zips.get())) == SQLITE_ROW)
    zip_information[column_text(zips.get(), 0)] = column_text(zips.get(), 1);
  return rc == SQLITE_DONE;
}

bool host_path(const std::string& path, std::string& host, std::string& error) {
  std::optional<std::string> resolved = platform::resolve_dos_path(path);
  if (!resolved) {
    error = "cannot open " + path;
    return false;
  }
  host = *resolved;
  return true;
}

}  // namespace

LicenceStore::LicenceStore(sqlite3* database, std::string path) : database_(database), path_(std::move(path)) {}

LicenceStore::~LicenceStore() {
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  sqlite3_close_v2(database_);
}

std::unique_ptr<LicenceStore> LicenceStore::create(const std::string& path, std::string& error) {
  return open(path, StoreMode::created, std::string(), error);
}

std::unique_ptr<LicenceStore> LicenceStore::update_in_place(const std::string& path, ReleaseFacts& facts,
                                                            std::string& error) {
  return carried_over(open(path, StoreMode::copied, std::string(), error), path, facts, error);
}

std::unique_ptr<LicenceStore> LicenceStore::update_layer(const std::string& base_path, const std::string& layer_path,
                                                         ReleaseFacts& facts, std::string& error) {
  return carried_over(open(layer_path, StoreMode::layered, base_path, error), base_path, facts, error);
}

std::unique_ptr<LicenceStore> LicenceStore::carried_over(std::unique_ptr<LicenceStore> store, const std::string& path,
                                                         ReleaseFacts& facts, std::string& error) {
  if (!store) return nullptr;
  if (!store->execute(BY_CALLSIGN)) {
    error = store->failure();
    return nullptr;
  }
  if (!read_facts(store->database_, facts, store->zip_information_)) {
    error = path + ": not a licence store of a release";
    return nullptr;
  }
  const std::optional<std::int64_t> canadian =
      single_integer(store->database_, "SELECT count(*) FROM canadian_station");
  if (!canadian) {
    error = store->failure();
    return nullptr;
  }
  store->canadian_count_ = *canadian;
  return store;
}

std::unique_ptr<LicenceStore> LicenceStore::open(const std::string& path, StoreMode mode, const std::string& base_path,
                                                 std::string& error) {
  std::string host, base_host;
  if (!path.empty() && !host_path(path, host, error)) return nullptr;
  if (mode == StoreMode::layered && !host_path(base_path, base_host, error)) return nullptr;
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI |
                    (mode == StoreMode::copied ? 0 : SQLITE_OPEN_CREATE);
  const int rc = sqlite3_open_v2(host.c_str(), &raw, flags, nullptr);
  std::unique_ptr<LicenceStore> store(new LicenceStore(raw, path.empty() ? "licence store" : path));
  store->mode_ = mode;
  if (rc != SQLITE_OK || !store->execute(mode == StoreMode::copied ? CARRIED_STORE_SETTINGS : NEW_STORE_SETTINGS) ||
      !store->execute(CACHE_SETTINGS) || (mode == StoreMode::created && !store->execute(SCHEMA)) ||
      (mode == StoreMode::layered && !store->attach_weekly(base_host)) || !store->execute(STAGING) ||
      !store->execute("BEGIN;")) {
    error = store->failure();
    return nullptr;
  }
  for (const char* sql : QUERIES) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
      error = store->failure();
      return nullptr;
    }
    store->statements_.push_back(prepared);
  }
  return store;
}

// The weekly's store is attached read-only and immutable: nothing this connection does
// can write to the file the live release shares.
bool LicenceStore::attach_weekly(const std::string& base_host) {
  Statement attach = prepare(database_, "ATTACH ?1 AS weekly");
  if (!attach) return false;
  const std::string uri = read_only_uri(base_host);
  sqlite3_bind_text(attach.get(), 1, uri.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(attach.get()) != SQLITE_DONE) return false;
  attach.reset();
  return execute(LAYER_SCHEMA) && execute(LAYER_HISTORY);
}

bool LicenceStore::execute(const char* sql) {
  return sqlite3_exec(database_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3_stmt* LicenceStore::statement(int which) { return statements_[static_cast<std::size_t>(which)]; }

std::string LicenceStore::failure() const { return path_ + ": " + sqlite3_errmsg(database_); }

void LicenceStore::release_memory() { sqlite3_db_release_memory(database_); }

bool LicenceStore::start_set(bool daily) {
  daily_ = daily;
  return execute("DELETE FROM set_header; DELETE FROM set_am; DELETE FROM set_usi; DELETE FROM set_licence;");
}

bool LicenceStore::add_header(const Licence& licence) {
  sqlite3_stmt* s = statement(INSERT_HEADER);
  sqlite3_bind_int64(s, 1, licence.usi);
  bind_text(s, 2, std::string(1, licence.status));
  sqlite3_bind_int(s, 3, licence.grant);
  sqlite3_bind_int(s, 4, licence.expiry);
  sqlite3_bind_int(s, 5, licence.last_action);
  bind_text(s, 6, licence.callsign);
  return step_done(s);
}

bool LicenceStore::add_usi(std::uint32_t usi) {
  if (!daily_) return true;
  sqlite3_stmt* s = statement(INSERT_USI);
  sqlite3_bind_int64(s, 1, usi);
  return step_done(s);
}

bool LicenceStore::count_headers(std::int64_t& count) {
  sqlite3_stmt* s = statement(COUNT_HEADERS);
  const bool ok = sqlite3_step(s) == SQLITE_ROW;
  count = ok ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_reset(s);
  return ok;
}

bool LicenceStore::add_am(std::uint32_t usi, const AmFacts& facts, AmOutcome& outcome) {
  sqlite3_stmt* s = statement(INSERT_AM);
  sqlite3_bind_int64(s, 1, usi);
  bind_text(s, 2, facts.operator_class == 0 ? std::string() : std::string(1, facts.operator_class));
  bind_text(s, 3, facts.previous_call);
  bind_text(s, 4, facts.previous_class);
  bind_text(s, 5, facts.trustee_callsign);
  bind_text(s, 6, facts.trustee_name);
  if (!step_done(s)) return false;
  if (sqlite3_changes(database_) == 1) {
    outcome = AmOutcome::kept;
    return true;
  }
  sqlite3_stmt* has = statement(HAS_HEADER);
  sqlite3_bind_int64(has, 1, usi);
  const int rc = sqlite3_step(has);
  sqlite3_reset(has);
  outcome = rc == SQLITE_ROW ? AmOutcome::duplicate : AmOutcome::no_licence;
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool LicenceStore::find_for_entity(std::uint32_t usi, EntityLookup& lookup) {
  sqlite3_stmt* s = statement(daily_ ? FIND_DAILY : FIND_WEEKLY);
  sqlite3_bind_int64(s, 1, usi);
  const int rc = sqlite3_step(s);
  lookup = EntityLookup{};
  if (rc == SQLITE_ROW) {
    lookup.licence = true;
    const std::string operator_class = column_text(s, 0);
    lookup.am.operator_class = operator_class.empty() ? 0 : operator_class[0];
    lookup.am.previous_call = column_text(s, 1);
    lookup.am.previous_class = column_text(s, 2);
    lookup.am.trustee_callsign = column_text(s, 3);
    lookup.am.trustee_name = column_text(s, 4);
    lookup.has_licensee = sqlite3_column_int(s, 5) != 0;
  }
  sqlite3_reset(s);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool LicenceStore::add_licensee(std::uint32_t usi, const std::string& packed) {
  sqlite3_stmt* s = statement(daily_ ? INSERT_DAILY : INSERT_WEEKLY);
  sqlite3_bind_int64(s, 1, usi);
  bind_text(s, 2, packed);
  if (!step_done(s)) return false;
  if (!daily_) ++weekly_licensees_;
  return true;
}

bool LicenceStore::count_set(SetCounts& counts) {
  counts = SetCounts{};
  if (!count_headers(counts.kept)) return false;
  if (!daily_) {
    weekly_headers_ += counts.kept;
    return true;
  }
  const std::optional<std::int64_t> usis = single_integer(database_, "SELECT count(*) FROM set_usi");
  counts.usis = usis.value_or(0);
  return usis.has_value();
}

bool LicenceStore::apply_set(SetCounts& counts) {
  if (!execute("DELETE FROM main.uls_licence WHERE usi IN (SELECT usi FROM set_usi);")) return false;
  counts.replaced = sqlite3_changes(database_);
  if (mode_ == StoreMode::layered) {
    // The weekly's licences of these USIs leave the release the first time a daily names them.
    const std::optional<std::int64_t> replaced =
        single_integer(database_,
                       "SELECT count(*) FROM weekly.uls_licence WHERE usi IN (SELECT usi FROM set_usi)"
                       " AND usi NOT IN (SELECT usi FROM main.daily_usi)");
    if (!replaced || !execute("INSERT OR IGNORE INTO main.daily_usi SELECT usi FROM set_usi;")) return false;
    counts.replaced += *replaced;
  }
  if (!execute("DELETE FROM incomplete WHERE usi IN (SELECT usi FROM set_usi);")) return false;
  counts.replaced += sqlite3_changes(database_);
  return execute(
      "INSERT INTO main.uls_licence SELECT * FROM set_licence ORDER BY usi;"
      "INSERT INTO incomplete SELECT usi FROM set_header WHERE usi NOT IN (SELECT usi FROM set_licence);");
}

std::int64_t LicenceStore::incomplete() const {
  return weekly_headers_ - weekly_licensees_ + single_integer(database_, "SELECT count(*) FROM incomplete").value_or(0);
}

bool LicenceStore::add_canadian(const StationEntry& station, bool& replaced) {
  sqlite3_stmt* has = statement(HAS_CANADIAN);
  bind_text(has, 1, station.callsign);
  const int rc = sqlite3_step(has);
  sqlite3_reset(has);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
  replaced = rc == SQLITE_ROW;
  sqlite3_stmt* s = statement(INSERT_CANADIAN);
  bind_text(s, 1, station.callsign);
  bind_text(s, 2, pack_station(station));
  if (!step_done(s)) return false;
  if (!replaced) ++canadian_count_;
  return true;
}

bool LicenceStore::each_row(const char* sql, const std::function<void(sqlite3_stmt*)>& row, std::string& error) {
  Statement query = prepare(database_, sql);
  int rc = SQLITE_ERROR;
  if (query) {
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) row(query.get());
  }
  if (rc != SQLITE_DONE) {
    error = failure();
    return false;
  }
  return true;
}

bool LicenceStore::each_station_by_callsign(const std::function<void(const Licence&, bool canadian)>& each,
                                            std::string& error) {
  Licence l;
  // Both sides come in callsign order (by the index, or sorted in an import, which has
  // none yet), and SQLite merges them; only the licences of one callsign are sorted
  // among themselves.
  // Over a layer the weekly's licences that a daily named are left out.
  const char* const licences =
      "SELECT usi, status, grant_date, expiry_date, last_action, callsign, station,"
      " 0 AS canadian, status <> 'A' AS inactive FROM ";
  const std::string weekly = mode_ == StoreMode::layered
                                 ? std::string(licences) +
                                       "weekly.uls_licence WHERE usi NOT IN (SELECT usi FROM main.daily_usi)"
                                       " UNION ALL "
                                 : std::string();
  const std::string query = weekly + licences +
                            "main.uls_licence UNION ALL SELECT 0, ' ', 0, 0, 0, callsign, station, 1, 0"
                            " FROM canadian_station ORDER BY callsign, canadian, inactive, grant_date DESC, usi DESC";
  return each_row(
      query.c_str(),
      [&](sqlite3_stmt* row) {
        l.usi = static_cast<std::uint32_t>(sqlite3_column_int64(row, 0));
        const std::string status = column_text(row, 1);
        l.status = status.empty() ? ' ' : status[0];
        l.grant = sqlite3_column_int(row, 2);
        l.expiry = sqlite3_column_int(row, 3);
        l.last_action = sqlite3_column_int(row, 4);
        l.callsign = column_text(row, 5);
        l.packed = column_text(row, 6);
        each(l, sqlite3_column_int(row, 7) != 0);
      },
      error);
}

bool LicenceStore::finish(const ReleaseFacts& facts, std::string& error) {
  Statement zip = prepare(database_, "INSERT OR REPLACE INTO zip_information VALUES(?,?)");
  Statement release = prepare(database_, "INSERT OR REPLACE INTO main.release VALUES(?,?)");
  auto failed = [&] {
    error = failure();
    return false;
  };
  if (!zip || !release) return failed();
  // An update takes the zip information over unchanged, and leaves its rows alone.
  for (const auto& [code, text] : mode_ != StoreMode::created ? NO_ZIP_INFORMATION : zip_information_) {
    bind_text(zip.get(), 1, code);
    bind_text(zip.get(), 2, text);
    if (!step_done(zip.get())) return failed();
  }
  const std::pair<const char*, std::string> rows[] = {
      {"weekly_date", std::to_string(facts.weekly_date)},
      {"include_inactive", facts.include_inactive ? "1" : "0"},
      {"stamp", facts.stamp},
  };
  for (const auto& [key, value] : rows) {
    bind_text(release.get(), 1, key);
    bind_text(release.get(), 2, value);
    if (!step_done(release.get())) return failed();
  }
  sqlite3_stmt* daily = statement(INSERT_DAILY_FILE);
  for (const AppliedDaily& applied : facts.dailies) {
    sqlite3_bind_int(daily, 1, applied.action_date);
    bind_text(daily, 2, applied.file);
    if (!step_done(daily)) return failed();
  }
  zip.reset();
  release.reset();
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  statements_.clear();
  // A copied store's log is folded into the copy, which no other release shares.
  if ((mode_ == StoreMode::created && !execute(BY_CALLSIGN)) || !execute("COMMIT;") ||
      (mode_ == StoreMode::copied && !execute("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;")))
    return failed();
  const int closed = sqlite3_close(database_);
  database_ = nullptr;
  if (closed != SQLITE_OK) {
    error = "cannot finish " + path_;
    return false;
  }
  return true;
}

}  // namespace samapi::import
