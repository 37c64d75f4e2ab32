// What a refresh builds from the files it has: a full import when the weekly file is
// newer than the weekly the live release was built from (or there is no live release),
// then the dailies dated after the licences of the release it builds on, in date order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "samapi/refresh/release_facts.h"

namespace samapi::refresh {

struct DatedFile {
  std::string path;
  std::int32_t dated = 0;  // YYYYMMDD; 0 for a file without licences
};

struct RefreshPlan {
  bool import_weekly = false;
  std::vector<DatedFile> dailies;  // to apply, oldest first
  bool nothing_to_do() const { return !import_weekly && dailies.empty(); }
};

// weekly is dated 0 when there is none to use. latest_action is the latest credible
// licence date (a few days after today): a live release dated after it was built from a
// file that dated itself in the future, and any dated weekly replaces it.
RefreshPlan plan_refresh(const std::optional<ReleaseFacts>& live, const DatedFile& weekly,
                         std::vector<DatedFile> dailies, std::int32_t latest_action);

}  // namespace samapi::refresh
