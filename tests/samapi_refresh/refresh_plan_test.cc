// The plan of a refresh: when the weekly is imported, which dailies are applied and in
// what order, and where a day missing from the dailies stops them.
#include "samapi/refresh/refresh_plan.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using samapi::refresh::DatedFile;
using samapi::release::ReleaseFacts;

// A week after the Wednesday of the dailies below.
constexpr std::int32_t LATEST = 20251224;

ReleaseFacts live_release(std::int32_t weekly, std::int32_t dated) {
  ReleaseFacts facts;
  facts.weekly_date = weekly;
  facts.licences_dated = dated;
  return facts;
}

std::string names(const std::vector<DatedFile>& files) {
  std::string text;
  for (const DatedFile& file : files) text += (text.empty() ? "" : " ") + file.path;
  return text;
}

TEST(RefreshPlan, ImportsANewerWeeklyAndAppliesOnlyDailiesDatedAfterWhatItBuildsOn) {
  // The FCC's week of dailies as the server holds it on a Wednesday: sun to tue of this
  // week, wed to sat still last week's, and an empty one.
  const std::vector<DatedFile> dailies = {{"sun", 0},        {"mon", 20251215}, {"tue", 20251216}, {"wed", 20251210},
                                          {"thu", 20251211}, {"fri", 20251212}, {"sat", 20251213}};
  struct Case {
    const char* what;
    std::optional<ReleaseFacts> live;
    std::int32_t weekly;
    bool import_weekly;
    const char* applied;
  };
  const Case cases[] = {
      {"no live release", std::nullopt, 20251214, true, "mon tue"},
      {"live release of last week", live_release(20251207, 20251213), 20251214, true, "mon tue"},
      {"this week's weekly, Monday applied", live_release(20251214, 20251215), 20251214, false, "tue"},
      {"everything applied", live_release(20251214, 20251216), 20251214, false, ""},
      {"live newer than the server's weekly", live_release(20251221, 20251221), 20251214, false, ""},
      {"no weekly and no live release", std::nullopt, 0, false, ""},
      // Built before rows dated in the future were refused: any weekly is newer.
      {"live release dated in the future", live_release(20991231, 20991231), 20251214, true, "mon tue"},
      {"live licences dated in the future", live_release(20251214, 20991231), 20251214, true, "mon tue"},
  };
  for (const Case& c : cases) {
    samapi::refresh::RefreshPlan plan = samapi::refresh::plan_refresh(c.live, {"weekly", c.weekly}, dailies, LATEST);
    EXPECT_EQ(plan.import_weekly, c.import_weekly) << c.what;
    EXPECT_EQ(names(plan.dailies), c.applied) << c.what;
    EXPECT_EQ(plan.nothing_to_do(), !c.import_weekly && std::string(c.applied).empty()) << c.what;
  }
}

TEST(RefreshPlan, OrdersDailiesByTheirDatesAndTakesOneOfTwoWithTheSameDate) {
  samapi::refresh::RefreshPlan plan = samapi::refresh::plan_refresh(
      live_release(20251214, 20251214), {"weekly", 20251214},
      {{"wed", 20251217}, {"mon", 20251215}, {"copy", 20251215}, {"tue", 20251216}}, LATEST);
  EXPECT_EQ(names(plan.dailies), "mon tue wed");
}

// The seven dailies as the server holds them, dated from Sunday to Saturday.
std::vector<DatedFile> week(const std::array<std::int32_t, 7>& dated) {
  const char* const days[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  std::vector<DatedFile> dailies;
  for (int day = 0; day < 7; ++day) dailies.push_back({days[day], dated[day], day});
  return dailies;
}

TEST(RefreshPlan, AppliesNoDailyPastADayThatIsNoLongerOnTheServer) {
  struct Case {
    const char* what;
    ReleaseFacts live;
    std::int32_t weekly;
    std::array<std::int32_t, 7> dailies;  // sun ... sat
    const char* applied;
    const char* gap;  // the first daily not applied, "" for none
    std::int32_t gap_after;
  };
  const Case cases[] = {
      {"a weekend without actions",
       live_release(20251214, 20251219),
       20251214,
       {0, 20251222, 20251216, 20251217, 20251218, 20251219, 0},
       "mon",
       "",
       0},
      {"a holiday without actions",
       live_release(20251221, 20251224),
       20251221,
       {0, 20251222, 20251223, 20251224, 0, 20251226, 20251220},
       "fri",
       "",
       0},
      {"off for a week, the weekly unchanged",
       live_release(20251221, 20251223),
       20251221,
       {0, 20251229, 20251230, 20251217, 20251218, 20251219, 20251220},
       "",
       "mon",
       20251223},
      {"a Saturday with actions replaced",
       live_release(20251214, 20251219),
       20251214,
       {0, 20251222, 20251223, 20251224, 20251225, 20251226, 20251227},
       "",
       "mon",
       20251219},
      {"the dailies before a gap",
       live_release(20251214, 20251214),
       20251214,
       {0, 20251215, 20251216, 20251210, 20251218, 20251212, 20251213},
       "mon tue",
       "thu",
       20251216},
      {"the next weekly mends it",
       live_release(20251221, 20251223),
       20251228,
       {0, 20251229, 20251230, 20251217, 20251218, 20251219, 20251220},
       "mon tue",
       "",
       0},
  };
  for (const Case& c : cases) {
    samapi::refresh::RefreshPlan plan =
        samapi::refresh::plan_refresh(c.live, {"weekly", c.weekly}, week(c.dailies), LATEST);
    EXPECT_EQ(names(plan.dailies), c.applied) << c.what;
    EXPECT_EQ(plan.gap ? plan.gap->path : "", c.gap) << c.what;
    EXPECT_EQ(plan.gap_after, c.gap_after) << c.what;
  }
}

}  // namespace
