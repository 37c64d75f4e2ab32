// manifest.txt, a release's account of itself beside its samdb1.dat: one "key = value"
// line a fact, in the order of the keys, written by the import and the update and read
// by the refresh, which dates and gates releases by it. A reader passes over keys it
// does not know, so a manifest of a later version still reads; a fact a release was made
// without (a test callbook's rows, say) has no line.
//
//   KEY                     VALUE
//   built                   local time of the build, YYYY-MM-DD HH:MM:SS
//   canadian_stations       stations taken from the ISED list
//   dailies_applied         "none", or FILE (YYYY-MM-DD) of each daily, ", " between them
//   include_inactive        "yes" when inactive licences were kept (else no line)
//   licences_dated          the newest licence action the release holds, YYYY-MM-DD
//   records                 the callbook's records
//   rows_read               rows of the licence files read by the run that built it
//   rows_rejected           of those, the rows rejected
//   source_canada           the ISED list imported (import only)
//   source_uls              the ULS files imported (import only)
//   source_zip_information  the zip information imported (import only)
//   uls_licences_written    US licences written as records
//   uls_weekly_date         the weekly's newest licence action, YYYY-MM-DD
//   updated_from            the stamp of the release an update was applied to
//   version_stamp           samdb1.dat's first line, without its line end
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

struct ManifestDaily {
  std::int32_t action_date = 0;  // YYYYMMDD
  std::string file;
};

struct ReleaseManifest {
  std::string version_stamp;
  std::int64_t records = 0;
  std::string built;
  std::string source_uls, source_canada, source_zip_information;  // empty: no line
  bool include_inactive = false;
  std::optional<std::int32_t> uls_weekly_date;  // YYYYMMDD
  std::optional<std::vector<ManifestDaily>> dailies_applied;
  std::string updated_from;
  std::optional<std::int64_t> rows_read, rows_rejected;
  std::int32_t licences_dated = 0;  // YYYYMMDD; 0: no line, as before releases carried it
  std::optional<std::int64_t> uls_licences_written, canadian_stations;
};

std::string encode_release_manifest(const ReleaseManifest& manifest);

// nullopt for a text without a version_stamp line: no release's manifest. A number that
// is not all digits, or too large, reads as 0, as a date that is no YYYY-MM-DD does.
std::optional<ReleaseManifest> decode_release_manifest(std::string_view text);

// YYYY-MM-DD of a YYYYMMDD key, and back; 0 for a text that is no such date.
std::string iso_date(std::int32_t key);
std::int32_t iso_date_key(std::string_view text);

}  // namespace common
