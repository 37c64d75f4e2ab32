// The FCC's seven daily files are a rolling week: those dated before the base belong
// to the release already, and an empty one changes nothing. Each week's daily replaces
// the one of the same day a week before, so a machine that was off for more than a week
// finds dailies that no longer continue from its release: a day between two dailies is
// accounted for only when the daily of its weekday is empty (a weekend or a holiday
// without actions). Past a day unaccounted for, applying the rest would lose that day.
#include "samapi/refresh/refresh_plan.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace samapi::refresh {

namespace {

std::chrono::sys_days day_of(std::int32_t key) {
  return std::chrono::sys_days{std::chrono::year{key / 10000} / (key / 100 % 100) / (key % 100)};
}

// Whether every day after `from` and before `to` has an empty daily on the server.
bool follows_on(std::int32_t from, std::int32_t to, const std::array<bool, 7>& empty_day) {
  if (from == 0) return true;
  for (std::chrono::sys_days day = day_of(from) + std::chrono::days{1}; day < day_of(to); day += std::chrono::days{1})
    if (!empty_day[std::chrono::weekday{day}.c_encoding()]) return false;
  return true;
}

}  // namespace

RefreshPlan plan_refresh(const std::optional<release::ReleaseFacts>& live, const DatedFile& weekly,
                         std::vector<DatedFile> dailies, std::int32_t latest_action) {
  RefreshPlan plan;
  const bool live_credible = live && live->weekly_date <= latest_action && live->licences_dated <= latest_action;
  plan.import_weekly = weekly.dated != 0 && (!live_credible || weekly.dated > live->weekly_date);
  if (!plan.import_weekly && !live) return plan;
  std::int32_t base = plan.import_weekly ? weekly.dated : live->licences_dated;
  std::array<bool, 7> empty_day{};
  for (const DatedFile& daily : dailies)
    if (daily.dated == 0 && daily.weekday >= 0 && daily.weekday < 7) empty_day[daily.weekday] = true;
  std::stable_sort(dailies.begin(), dailies.end(),
                   [](const DatedFile& a, const DatedFile& b) { return a.dated < b.dated; });
  for (const DatedFile& daily : dailies) {
    if (daily.dated <= base) continue;
    if (!follows_on(base, daily.dated, empty_day)) {
      plan.gap = daily;
      plan.gap_after = base;
      break;
    }
    plan.dailies.push_back(daily);
    base = daily.dated;
  }
  return plan;
}

}  // namespace samapi::refresh
