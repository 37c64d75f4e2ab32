// What the refresh needs to know of a release, read from the manifest.txt that import
// and update write beside it: its stamp, its records, the date of the newest licence
// action it holds, and the rows read and rejected by the run that built it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace samapi::release {

struct ReleaseFacts {
  std::string stamp;
  std::int64_t records = 0;
  std::int32_t weekly_date = 0;     // YYYYMMDD of the weekly file it was built from
  std::int32_t licences_dated = 0;  // YYYYMMDD, the weekly's date or its last daily's
  std::int64_t rows_read = 0, rows_rejected = 0;
};

// nullopt when the directory holds no release manifest.
std::optional<ReleaseFacts> read_release_facts(const std::string& directory);

}  // namespace samapi::release
