// Tests of the clock: the fixed clock for tests and the C library's date layout.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/platform/platform_test_support.h"

namespace {

using platform::LocalTime;

// Fixes the clock at chosen Unix seconds and checks the local time and the text made from it. The
// fixture sets TZ to UTC, since the expected hours would otherwise depend on the machine's zone,
// and its destructor releases the fixed clock so that no later test sees it. The format cases need
// neither, because they pass a LocalTime straight to format_date_and_time.
class FixedClockInUtc : public ::testing::Test {
 protected:
  // zone_ is initialised before this body runs, so tzset() already reads the new TZ.
  FixedClockInUtc() : zone_("TZ", "UTC") { tzset(); }
  ~FixedClockInUtc() override {
    platform::set_fixed_clock_for_tests(std::nullopt);
    tzset();
  }

 private:
  platform_test::ScopedEnvironment zone_;
};

TEST_F(FixedClockInUtc, GivesTheFixedTime) {
  platform::set_fixed_clock_for_tests(1797907135);  // Tue Dec 22 02:38:55 2026 UTC
  LocalTime now = platform::local_time_now();
  EXPECT_EQ(now.year, 2026);
  EXPECT_EQ(now.month, 12);
  EXPECT_EQ(now.day, 22);
  EXPECT_EQ(now.hour, 2);
  EXPECT_EQ(now.minute, 38);
  EXPECT_EQ(now.second, 55);
  // Weekdays count from Sunday as 0, so 2 is Tuesday.
  EXPECT_EQ(now.weekday, 2);
  EXPECT_EQ(platform::format_date_and_time(now), "Tue Dec 22 02:38:55 2026\n");
}

// Past 03:14:07 on 19 January 2038 a 32-bit time_t runs out; the clock must not.
TEST_F(FixedClockInUtc, ReadsTimesPastJanuary2038) {
  struct Case {
    std::int64_t unix_seconds;
    const char* text;
  };
  // The first two rows lie on either side of the limit: 2147483647 is 2^31 - 1, and one second
  // more no longer fits in 32 signed bits.
  const Case cases[] = {{2147483647, "Tue Jan 19 03:14:07 2038\n"},
                        {2147483648, "Tue Jan 19 03:14:08 2038\n"},
                        {2193393600, "Mon Jul 04 12:00:00 2039\n"},
                        {2240611199, "Mon Dec 31 23:59:59 2040\n"}};
  for (const Case& c : cases) {
    platform::set_fixed_clock_for_tests(c.unix_seconds);
    EXPECT_EQ(platform::unix_time_now(), c.unix_seconds);
    EXPECT_EQ(platform::format_date_and_time(platform::local_time_now()), c.text);
  }
}

TEST_F(FixedClockInUtc, ReleasedClockFollowsTheSystem) {
  // Zero is a time like any other, the start of 1970; only nullopt releases the clock.
  platform::set_fixed_clock_for_tests(0);
  EXPECT_EQ(platform::local_time_now().year, 1970);
  platform::set_fixed_clock_for_tests(std::nullopt);
  std::time_t before = std::time(nullptr);
  LocalTime now = platform::local_time_now();
  std::tm expected{};
  gmtime_r(&before, &expected);
  EXPECT_EQ(now.year, expected.tm_year + 1900);
}

struct FormatCase {
  LocalTime time;
  const char* expected;
};

class FormatDateAndTime : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateAndTime, InTheCLibraryLayout) {
  EXPECT_EQ(platform::format_date_and_time(GetParam().time), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatDateAndTime,
                         ::testing::Values(FormatCase{{2026, 12, 22, 2, 38, 55, 2}, "Tue Dec 22 02:38:55 2026\n"},
                                           FormatCase{{2027, 3, 5, 9, 4, 3, 5},
                                                      "Fri Mar 05 09:04:03 2027\n"},  // two-digit day
                                           FormatCase{{1999, 1, 1, 0, 0, 0, 5}, "Fri Jan 01 00:00:00 1999\n"},
                                           FormatCase{{2000, 7, 31, 23, 59, 59, 1}, "Mon Jul 31 23:59:59 2000\n"},
                                           FormatCase{{2024, 2, 29, 12, 0, 0, 4}, "Thu Feb 29 12:00:00 2024\n"},
                                           FormatCase{{2024, 13, 1, 0, 0, 0, 7}, "??? ??? 01 00:00:00 2024\n"}));

}  // namespace
