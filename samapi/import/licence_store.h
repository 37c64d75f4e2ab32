// The sources of a release, kept beside it in licences.db (SQLite) so that `samapi
// update` can apply daily files without the weekly: every kept ULS licence by USI with
// its header facts and normalised station texts, the Canadian stations, the sysop's
// zip information, and the history of the release (weekly date, dailies applied).
//
//   uls_licence(usi PRIMARY KEY, status, grant_date, expiry_date, last_action,
//               callsign, station)          station: the packed texts of Licence
//   canadian_station(callsign PRIMARY KEY, station)
//   zip_information(zip PRIMARY KEY, text)
//   release(key PRIMARY KEY, value)         weekly_date, include_inactive, stamp
//   applied_daily(action_date PRIMARY KEY, file)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "samapi/import/licence.h"

namespace samapi::import {

constexpr const char* LICENCE_STORE_NAME = "licences.db";

struct AppliedDaily {
  std::int32_t action_date = 0;  // YYYYMMDD
  std::string file;
};

struct LicenceStore {
  std::vector<Licence> licences;  // ascending USI
  std::vector<StationEntry> canadian_stations;
  std::map<std::string, std::string> zip_information;
  std::int32_t weekly_date = 0;  // newest last_action_date of the weekly, 0 unknown
  bool include_inactive = false;
  std::string stamp;  // the version stamp line of the release, line end included
  std::vector<AppliedDaily> dailies;
};

// Writes a new store file at path (which must not exist); false with a message.
bool write_licence_store(const std::string& path, const LicenceStore& store, std::string& error);
bool read_licence_store(const std::string& path, LicenceStore& store, std::string& error);

}  // namespace samapi::import
