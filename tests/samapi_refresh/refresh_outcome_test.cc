// The last refresh as `samapi status` shows it: its time in UTC and the age of the
// release's licences, past January 2038 too, where a 32-bit time_t runs out.
#include "samapi/refresh/refresh_outcome.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(RefreshOutcome, UtcTimeTextOnBothSidesOf2038) {
  struct Case {
    std::int64_t unix_seconds;
    const char* text;
  };
  const Case cases[] = {{0, "1970-01-01 00:00:00 UTC"},          {-1, "1969-12-31 23:59:59 UTC"},
                        {1797907135, "2026-12-22 02:38:55 UTC"}, {2147483647, "2038-01-19 03:14:07 UTC"},
                        {2147483648, "2038-01-19 03:14:08 UTC"}, {2240611199, "2040-12-31 23:59:59 UTC"}};
  for (const Case& c : cases) EXPECT_EQ(samapi::refresh::utc_time_text(c.unix_seconds), c.text);
}

TEST(RefreshOutcome, StatusLineCountsTheLicencesAgeIn2039) {
  test_support::ScratchDir scratch;
  const std::string live = scratch.at("live");
  scratch.write("live/manifest.txt", "version_stamp = ULS 2039-07-01\nlicences_dated = 2039-07-01\n");
  ASSERT_TRUE(samapi::refresh::write_refresh_outcome(
      live, {2193393600, samapi::refresh::RefreshResult::updated, "", "ULS 2039-07-01"}));
  platform::set_fixed_clock_for_tests(2193393600);  // 2039-07-04 12:00:00 UTC
  platform::ConsoleCapture capture;
  samapi::refresh::print_refresh_outcome(live, false);
  platform::set_fixed_clock_for_tests(std::nullopt);
  EXPECT_EQ(capture.output(),
            "    last refresh 2039-07-04 12:00:00 UTC: updated; licences of 2039-07-01, 3 days old\n");
}

}  // namespace
