// What the refresh reads of a release from its manifest.txt, and the gates that judge a
// new release by those facts, for manifests as written and as they may be found.
#include "samapi/release/release_facts.h"

#include <gtest/gtest.h>

#include <string>

#include "samapi/refresh/refresh_gates.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(ReleaseFacts, ReadsTheManifestAndDatesAnOlderOneByItsDailies) {
  struct Case {
    const char* what;
    const char* manifest;
    bool release;
    std::int64_t records, rows_read, rows_rejected;
    std::int32_t weekly, dated;
  };
  const Case cases[] = {
      {"as import writes it",
       "licences_dated = 2025-12-15\nrecords = 164\nrows_read = 15\nrows_rejected = 1\n"
       "uls_weekly_date = 2025-12-10\nversion_stamp = ULS 2025-12-10+1\n",
       true, 164, 15, 1, 20251210, 20251215},
      {"written before licences_dated",
       "dailies_applied = l_am_tue.zip (2025-12-16), l_am_mon.zip (2025-12-15)\nrecords = 7\n"
       "uls_weekly_date = 2025-12-14\nversion_stamp = ULS 2025-12-14+2\n",
       true, 7, 0, 0, 20251214, 20251216},
      {"counts beyond any callbook read as none",
       "records = 9223372036854775800\nrows_read = 9223372036854775807\nrows_rejected = 2000000000000\n"
       "version_stamp = X\n",
       true, 0, 0, 0, 0, 0},
      {"no stamp", "records = 5\n", false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    test_support::ScratchDir scratch;
    scratch.write("manifest.txt", c.manifest);
    const std::optional<samapi::release::ReleaseFacts> facts = samapi::release::read_release_facts(scratch.path());
    ASSERT_EQ(facts.has_value(), c.release) << c.what;
    if (!facts) continue;
    EXPECT_EQ(facts->records, c.records) << c.what;
    EXPECT_EQ(facts->rows_read, c.rows_read) << c.what;
    EXPECT_EQ(facts->rows_rejected, c.rows_rejected) << c.what;
    EXPECT_EQ(facts->weekly_date, c.weekly) << c.what;
    EXPECT_EQ(facts->licences_dated, c.dated) << c.what;
    // The gates compute with the largest counts that can be read without overflowing.
    samapi::refresh::check_records_kept(*facts, facts, 90);
    samapi::refresh::check_rows_rejected(*facts, 1);
  }
}

}  // namespace
