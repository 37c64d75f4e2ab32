// One transaction per store; the file is written once into a fresh release directory
// and never changed afterwards.
#include "samapi/import/licence_store.h"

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

bool bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
         SQLITE_OK;
}

std::string column_text(sqlite3_stmt* statement, int index) {
  const unsigned char* text = sqlite3_column_text(statement, index);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text),
                                                       static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

bool step_done(sqlite3_stmt* statement) {
  bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return done;
}

bool fail(sqlite3* database, const std::string& what, std::string& error) {
  error = what + ": " + sqlite3_errmsg(database);
  return false;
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

bool write_licence_store(const std::string& path, const LicenceStore& store, std::string& error) {
  std::string host;
  if (!host_path(path, host, error)) return false;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(host.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database database(raw);
  if (rc != SQLITE_OK) return fail(raw, path, error);
  sqlite3* db = database.get();
  if (sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db, SCHEMA, nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(db, path, error);

  Statement licence = prepare(db, "INSERT INTO uls_licence VALUES(?,?,?,?,?,?,?)");
  Statement canadian = prepare(db, "INSERT OR REPLACE INTO canadian_station VALUES(?,?)");
  Statement zip = prepare(db, "INSERT OR REPLACE INTO zip_information VALUES(?,?)");
  Statement release = prepare(db, "INSERT INTO release VALUES(?,?)");
  Statement daily = prepare(db, "INSERT OR REPLACE INTO applied_daily VALUES(?,?)");
  if (!licence || !canadian || !zip || !release || !daily) return fail(db, path, error);

  for (const Licence& l : store.licences) {
    sqlite3_bind_int64(licence.get(), 1, l.usi);
    bind_text(licence.get(), 2, std::string(1, l.status));
    sqlite3_bind_int(licence.get(), 3, l.grant);
    sqlite3_bind_int(licence.get(), 4, l.expiry);
    sqlite3_bind_int(licence.get(), 5, l.last_action);
    bind_text(licence.get(), 6, l.callsign);
    bind_text(licence.get(), 7, l.packed);
    if (!step_done(licence.get())) return fail(db, path, error);
  }
  for (const StationEntry& station : store.canadian_stations) {
    bind_text(canadian.get(), 1, station.callsign);
    bind_text(canadian.get(), 2, pack_station(station));
    if (!step_done(canadian.get())) return fail(db, path, error);
  }
  for (const auto& [code, text] : store.zip_information) {
    bind_text(zip.get(), 1, code);
    bind_text(zip.get(), 2, text);
    if (!step_done(zip.get())) return fail(db, path, error);
  }
  const std::pair<const char*, std::string> facts[] = {
      {"weekly_date", std::to_string(store.weekly_date)},
      {"include_inactive", store.include_inactive ? "1" : "0"},
      {"stamp", store.stamp},
  };
  for (const auto& [key, value] : facts) {
    bind_text(release.get(), 1, key);
    bind_text(release.get(), 2, value);
    if (!step_done(release.get())) return fail(db, path, error);
  }
  for (const AppliedDaily& applied : store.dailies) {
    sqlite3_bind_int(daily.get(), 1, applied.action_date);
    bind_text(daily.get(), 2, applied.file);
    if (!step_done(daily.get())) return fail(db, path, error);
  }
  if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(db, path, error);
  return true;
}

bool read_licence_store(const std::string& path, LicenceStore& store, std::string& error) {
  std::string host;
  if (!host_path(path, host, error)) return false;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(read_only_uri(host).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  Database database(raw);
  if (rc != SQLITE_OK) return fail(raw, path, error);
  sqlite3* db = database.get();
  Statement licence = prepare(db, "SELECT usi, status, grant_date, expiry_date, last_action, callsign, station"
                                  " FROM uls_licence ORDER BY usi");
  Statement canadian = prepare(db, "SELECT callsign, station FROM canadian_station ORDER BY callsign");
  Statement zip = prepare(db, "SELECT zip, text FROM zip_information");
  Statement release = prepare(db, "SELECT key, value FROM release");
  Statement daily = prepare(db, "SELECT action_date, file FROM applied_daily ORDER BY action_date");
  if (!licence || !canadian || !zip || !release || !daily) {
    error = path + ": not a licence store of a release";
    return false;
  }
  store = LicenceStore{};
  while (sqlite3_step(licence.get()) == SQLITE_ROW) {
    Licence l;
    l.usi = static_cast<std::uint32_t>(sqlite3_column_int64(licence.get(), 0));
    std::string status = column_text(licence.get(), 1);
    l.status = status.empty() ? ' ' : status[0];
    l.grant = sqlite3_column_int(licence.get(), 2);
    l.expiry = sqlite3_column_int(licence.get(), 3);
    l.last_action = sqlite3_column_int(licence.get(), 4);
    l.callsign = column_text(licence.get(), 5);
    l.packed = column_text(licence.get(), 6);
    l.has_am = l.has_en = true;
    store.licences.push_back(std::move(l));
  }
  while (sqlite3_step(canadian.get()) == SQLITE_ROW) {
    Licence l;
    l.callsign = column_text(canadian.get(), 0);
    l.packed = column_text(canadian.get(), 1);
    store.canadian_stations.push_back(unpack_station(l));
  }
  while (sqlite3_step(zip.get()) == SQLITE_ROW)
    store.zip_information[column_text(zip.get(), 0)] = column_text(zip.get(), 1);
  while (sqlite3_step(release.get()) == SQLITE_ROW) {
    std::string key = column_text(release.get(), 0);
    std::string value = column_text(release.get(), 1);
    if (key == "weekly_date") store.weekly_date = std::atoi(value.c_str());
    else if (key == "include_inactive") store.include_inactive = value == "1";
    else if (key == "stamp") store.stamp = value;
  }
  while (sqlite3_step(daily.get()) == SQLITE_ROW)
    store.dailies.push_back({sqlite3_column_int(daily.get(), 0), column_text(daily.get(), 1)});
  if (sqlite3_errcode(db) != SQLITE_OK && sqlite3_errcode(db) != SQLITE_DONE && sqlite3_errcode(db) != SQLITE_ROW)
    return fail(db, path, error);
  return true;
}

}  // namespace samapi::import
