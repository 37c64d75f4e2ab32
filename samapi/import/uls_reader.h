// Reads a set of FCC ULS amateur files (the weekly l_amat.zip, a daily l_am_XXX.zip, or
// their unpacked HD.dat, AM.dat and EN.dat) into the licence store, one licence per
// USI, each with its station texts normalised for the callbook.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samapi/import/byte_source.h"
#include "samapi/import/import_report.h"
#include "samapi/import/licence_store.h"
#include "samapi/import/uls_layout.h"

namespace samapi::import {

struct UlsSet {
  SetCounts counts;                // USIs (dailies) and kept licences
  std::int32_t newest_action = 0;  // latest last_action_date of all header rows
};

struct UlsReadOptions {
  bool include_inactive = false;
  std::string label;   // prefix of the file names in the report, e.g. "l_am_mon.zip/"
  bool daily = false;  // staged for LicenceStore::apply_set
};

// A header row whose last action is more than this many days after today is refused:
// the files are published within a day of their last action, and clocks and time zones
// differ by less than this. One such row would otherwise date its file for good, and no
// honest file after it would ever look newer.
constexpr int ACTION_DAYS_AHEAD = 7;

// YYYYMMDD of the latest last action a header row may carry, by today's date.
std::int32_t latest_credible_action();

// Why a sound header row is still rejected ("USI out of range", "last action before the
// grant"), or nullptr when it is taken; then usi and callsign hold its USI and
// normalised callsign. latest_action is latest_credible_action(), read once per file.
// A rejected row dates no release.
const char* header_row_rejection(const Fields& f, std::int32_t latest_action, std::uint32_t& usi,
                                 std::string& callsign);

// Reads HD first (it decides which licences are kept), then AM, then EN. A missing
// file reads as empty; false with a message only when a file cannot be read through.
bool read_uls_set(SourceFiles& files, const UlsReadOptions& options, ImportReport& report, LicenceStore& store,
                  UlsSet& set, std::string& error);

}  // namespace samapi::import
