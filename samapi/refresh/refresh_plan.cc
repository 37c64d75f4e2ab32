// The FCC's seven daily files are a rolling week: those dated before the base belong
// to the release already, and an empty one changes nothing.
#include "samapi/refresh/refresh_plan.h"

#include <algorithm>

namespace samapi::refresh {

RefreshPlan plan_refresh(const std::optional<ReleaseFacts>& live, const DatedFile& weekly,
                         std::vector<DatedFile> dailies, std::int32_t latest_action) {
  RefreshPlan plan;
  const bool live_credible = live && live->weekly_date <= latest_action && live->licences_dated <= latest_action;
  plan.import_weekly = weekly.dated != 0 && (!live_credible || weekly.dated > live->weekly_date);
  if (!plan.import_weekly && !live) return plan;
  std::int32_t base = plan.import_weekly ? weekly.dated : live->licences_dated;
  std::stable_sort(dailies.begin(), dailies.end(),
                   [](const DatedFile& a, const DatedFile& b) { return a.dated < b.dated; });
  for (const DatedFile& daily : dailies) {
    if (daily.dated <= base) continue;
    plan.dailies.push_back(daily);
    base = daily.dated;
  }
  return plan;
}

}  // namespace samapi::refresh
