// The sources of a release, kept beside it in licences.db (SQLite) so that `samapi
// update` can apply daily files without the weekly: every kept ULS licence by USI with
// its header facts and normalised station texts, the Canadian stations, the sysop's
// zip information, and the history of the release (weekly date, dailies applied).
//
//   uls_licence(usi PRIMARY KEY, status, grant_date, expiry_date, last_action,
//               callsign, station)          station: the packed texts of Licence
//       indexed by callsign
//   canadian_station(callsign PRIMARY KEY, station)
//   zip_information(zip PRIMARY KEY, text)
//   release(key PRIMARY KEY, value)         weekly_date, include_inactive, stamp
//   applied_daily(action_date PRIMARY KEY, file)
//
// The store is built in place, row by row as the source files are read, so an import
// holds no more of the licences in memory than SQLite's page cache: the rows of one set
// of ULS files meet in temporary tables (on disk beside SQLite's other temporary files)
// and only the licences that have their licensee row reach uls_licence.
//
//   set_header(usi PRIMARY KEY, status, grant_date, expiry_date, last_action, callsign)
//       the kept HD rows of the set, a later row of a USI replacing an earlier one
//   set_am(usi PRIMARY KEY, operator_class, previous_call, previous_class, trustee_call,
//          trustee_name)
//   set_usi(usi PRIMARY KEY)       a daily's USIs with a header row, kept or not
//   set_licence(as uls_licence)    a daily's complete licences, until the set is applied
//   incomplete(usi PRIMARY KEY)    kept licences of dailies still without a licensee row
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/release_manifest_format.h"
#include "samapi/import/licence.h"

struct sqlite3;
struct sqlite3_stmt;

namespace samapi::import {

constexpr const char* LICENCE_STORE_NAME = "licences.db";

using AppliedDaily = common::ManifestDaily;

// What the release table and the history say.
struct ReleaseFacts {
  std::int32_t weekly_date = 0;  // newest last_action_date of the weekly, 0 unknown
  bool include_inactive = false;
  std::string stamp;  // the stamp text of the release
  std::vector<AppliedDaily> dailies;
};

// The counts of one set of ULS files once its rows are all staged.
struct SetCounts {
  std::int64_t usis = 0;      // distinct USIs with a header row (dailies only)
  std::int64_t kept = 0;      // kept licences, with or without a licensee row
  std::int64_t replaced = 0;  // earlier licences of those USIs taken out (dailies only)
};

enum class AmOutcome { kept, no_licence, duplicate };

// The facts of an AM row that its station keeps.
struct AmFacts {
  char operator_class = 0;
  std::string previous_call;
  std::string previous_class;
  std::string trustee_callsign;
  std::string trustee_name;
};

// The facts an entity row needs from the rows staged before it.
struct EntityLookup {
  bool licence = false;       // a kept header row of the USI
  bool has_licensee = false;  // its licensee row came already
  AmFacts am;
};

class LicenceStore {
 public:
  // A new store file at path (which must not exist); an empty path gives a private
  // temporary store that is gone when closed. nullptr with a message on failure.
  static std::unique_ptr<LicenceStore> create(const std::string& path, std::string& error);
  ~LicenceStore();
  LicenceStore(const LicenceStore&) = delete;
  LicenceStore& operator=(const LicenceStore&) = delete;

  // The store carried over into the new release from the release an update starts
  // from (see carried_store.h), its facts coming back: a copy at path changed in place,
  // or the weekly's store at base_path, read-only, with the layer at layer_path (made
  // when the release had none) changed.
  static std::unique_ptr<LicenceStore> update_in_place(const std::string& path, ReleaseFacts& facts,
                                                       std::string& error);
  static std::unique_ptr<LicenceStore> update_layer(const std::string& base_path, const std::string& layer_path,
                                                    ReleaseFacts& facts, std::string& error);

  // Stages one set of ULS files: a weekly's licensee rows go straight to the kept
  // licences; a daily's wait for apply_set.
  bool start_set(bool daily);
  bool add_header(const Licence& licence);  // a kept HD row
  bool add_usi(std::uint32_t usi);          // any sound HD row of a daily
  bool count_headers(std::int64_t& count);
  bool add_am(std::uint32_t usi, const AmFacts& facts, AmOutcome& outcome);
  bool find_for_entity(std::uint32_t usi, EntityLookup& lookup);
  bool add_licensee(std::uint32_t usi, const std::string& packed);
  // For a daily: counts its USIs; for every set: its kept licences.
  bool count_set(SetCounts& counts);
  // A daily's licences replace every earlier licence of the same USIs.
  bool apply_set(SetCounts& counts);

  // A Canadian station; a later one of the same callsign replaces the earlier.
  bool add_canadian(const StationEntry& station, bool& replaced);
  std::map<std::string, std::string>& zip_information() { return zip_information_; }

  // Incomplete licences: kept licences that never got their licensee row.
  std::int64_t incomplete() const;

  // The complete licences and the Canadian stations in callsign order; those of one
  // callsign in the order that decides which stands for it: the licences by callsign,
  // active first, then the newest grant, then the highest USI, and the Canadian station
  // after them. A Canadian station has only its callsign and texts.
  bool each_station_by_callsign(const std::function<void(const Licence&, bool canadian)>& each, std::string& error);
  std::int64_t canadian_count() const { return canadian_count_; }

  // Writes the facts (the dailies applied among them) and the zip information, and
  // closes the file.
  bool finish(const ReleaseFacts& facts, std::string& error);

  // The last SQLite failure, as a message.
  std::string failure() const;
  // Gives back the page cache of tables the rest of the build no longer reads.
  void release_memory();

 private:
  explicit LicenceStore(sqlite3* database, std::string path);
  enum class StoreMode { created, copied, layered };
  static std::unique_ptr<LicenceStore> open(const std::string& path, StoreMode mode, const std::string& base_path,
                                            std::string& error);
  static std::unique_ptr<LicenceStore> carried_over(std::unique_ptr<LicenceStore> store, const std::string& path,
                                                    ReleaseFacts& facts, std::string& error);
  bool attach_weekly(const std::string& base_host);
  bool execute(const char* sql);
  // Steps the query through, each row to row; false with a message when it fails.
  bool each_row(const char* sql, const std::function<void(sqlite3_stmt*)>& row, std::string& error);
  sqlite3_stmt* statement(int which);

  sqlite3* database_;
  std::string path_;
  std::vector<sqlite3_stmt*> statements_;
  std::map<std::string, std::string> zip_information_;
  StoreMode mode_ = StoreMode::created;
  bool daily_ = false;
  std::int64_t weekly_headers_ = 0;    // kept licences of the weekly sets
  std::int64_t weekly_licensees_ = 0;  // of them, those with their licensee row
  std::int64_t canadian_count_ = 0;
};

}  // namespace samapi::import
