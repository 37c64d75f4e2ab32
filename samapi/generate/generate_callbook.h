// The synthetic callbook in the public source formats: the FCC ULS weekly files
// (EN.dat, AM.dat, HD.dat, optionally packed as l_amat.zip), daily change archives, and
// the ISED Canadian list. The same options always give byte-identical files; no real
// person's data is in them. Used by `samapi generate` and by tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace samapi::generate {

struct DailyFile {
  std::string name;       // "mon" writes l_am_mon.zip; a name ending in ".zip" is used as is
  std::uint64_t changes;  // licences in it: changed addresses, cancellations, new grants
};

struct GenerateOptions {
  std::string out_directory;  // created when missing
  std::uint64_t records = 0;  // US licences in the weekly files
  std::uint64_t seed = 0;
  std::uint64_t week = 0;          // a later weekly of the same callsign space, 7 days per week
  std::uint64_t canada_rows = 0;   // 0: no amateur_delim.txt
  bool zip = false;                // also l_amat.zip (and amateur_delim.zip)
  std::vector<DailyFile> dailies;  // applied in this order, one day apart, after the weekly
};

// Upper bounds, from the callsigns there are to hand out.
std::uint64_t max_generated_records();
std::uint64_t max_generated_canada_rows();

// The archive name of a daily file.
std::string daily_archive_name(std::string_view name);

// Writes everything the options ask for. Returns 1, or 0 with error set.
int generate_callbook(const GenerateOptions& options, std::string& error);

}  // namespace samapi::generate
