// What a refresh builds from the files it has: a full import when the weekly file is
// newer than the weekly the live release was built from (or there is no live release),
// then the dailies dated after the licences of the release it builds on, in date order,
// as far as they follow on from one another without a missing day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "samapi/release/release_facts.h"

namespace samapi::refresh {

struct DatedFile {
  std::string path;
  std::int32_t dated = 0;  // YYYYMMDD; 0 for a file without licences
  int weekday = -1;        // the day a daily holds, 0 = Sunday ... 6 = Saturday; -1 for none
};

struct RefreshPlan {
  bool import_weekly = false;
  std::vector<DatedFile> dailies;  // to apply, oldest first
  // The first daily that does not follow on from what comes before it (gap_after, the
  // day of the last licences before it): a day between is no longer on the server.
  // Neither it nor any later daily is applied; the next weekly covers them.
  std::optional<DatedFile> gap;
  std::int32_t gap_after = 0;
  bool nothing_to_do() const { return !import_weekly && dailies.empty(); }
};

// weekly is dated 0 when there is none to use. latest_action is the latest credible
// licence date (a few days after today): a live release dated after it was built from a
// file that dated itself in the future, and any dated weekly replaces it.
RefreshPlan plan_refresh(const std::optional<release::ReleaseFacts>& live, const DatedFile& weekly,
                         std::vector<DatedFile> dailies, std::int32_t latest_action);

}  // namespace samapi::refresh
