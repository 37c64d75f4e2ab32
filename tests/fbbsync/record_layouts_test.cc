// The field copies between the BBS's 64-bit records and the suite's layouts, and the
// layout detection.
#include "tools/fbbsync/record_layouts.h"

#include <gtest/gtest.h>

#include "tests/fbbsync/bbs_records.h"

namespace fbbsync_test {
namespace {

// Converts records built by linux_user and linux_wp and compares the result at fixed byte offsets,
// then has detect_layout tell the two user record sizes apart, 380 bytes for the 64-bit layout and
// 360 for the DOS one. The expected texts are mostly compared with their NUL, so a name that runs
// on into leftover bytes fails.
TEST(RecordLayouts, UserRecordFieldsLandAtTheirDosOffsets) {
  const std::string converted =
      fbbsync::convert_user_records(linux_user("K6TEN", 2, "JOHN") + linux_user("W1AW", 1, "HIRAM"));
  ASSERT_EQ(converted.size(), 720u);
  EXPECT_EQ(std::string(converted.data(), 6), std::string("K6TEN\0", 6));
  EXPECT_EQ(converted[93], 2);
  EXPECT_EQ(std::string(converted.data() + 139, 5), std::string("JOHN\0", 5));
  EXPECT_EQ(std::string(converted.data() + 76, 4), std::string("\x07\0\0\0", 4));  // low 32 bits
  EXPECT_EQ(std::string(converted.data() + 270, 5), "N0BBS");
  EXPECT_EQ(std::string(converted.data() + 351, 5), "94105");
  // The second record must start at 360, the DOS size; a converter that stepped its output by the
  // 380 bytes of the source would pass the checks on the first record and fail here.
  EXPECT_EQ(std::string(converted.data() + 360, 5), std::string("W1AW\0", 5));
  EXPECT_EQ(converted[360 + 93], 1);
  EXPECT_EQ(std::string(converted.data() + 360 + 139, 6), std::string("HIRAM\0", 6));
}

TEST(RecordLayouts, WhitePagesHomeBbsLandsAtOffset32) {
  const std::string converted = fbbsync::convert_wp_records(linux_wp("K6TEN", "N0BBS.#TEST.USA.NOAM"));
  ASSERT_EQ(converted.size(), 194u);
  EXPECT_EQ(std::string(converted.data(), 6), std::string("K6TEN\0", 6));
  // The length 21 is the twenty characters of the address and its terminator.
  EXPECT_EQ(std::string(converted.data() + 32, 21), std::string("N0BBS.#TEST.USA.NOAM\0", 21));
  // These four bytes end right where the home BBS begins, 28 + 4 = 32.
  EXPECT_EQ(std::string(converted.data() + 28, 4), std::string("\x80\x05\x43\x69", 4));
}

TEST(RecordLayouts, DetectionBySizeAndContent) {
  std::string linux_users;
  // 18 records of 380 bytes and 19 of 360 both make 6840 bytes, so the size fits either layout and
  // the content has to decide.
  for (int i = 0; i < 18; ++i) linux_users += linux_user("K" + std::to_string(100 + i), 0, "A");
  std::string dos_users;
  for (int i = 0; i < 19; ++i) {
    std::string record(360, '\0');
    put_text(record, 0, "W" + std::to_string(100 + i));
    dos_users += record;
  }
  struct Case {
    const char* name;
    std::string bytes;
    fbbsync::Layout expected;
  };
  // 380 and 360 bytes fit one layout each. 379 bytes fit neither, and an empty file, though its
  // size divides by both, is unknown as well.
  const Case cases[] = {
      {"one_linux_record", linux_user("K6TEN", 0, "J"), fbbsync::Layout::linux_64bit},
      {"one_dos_record", std::string("K6TEN") + std::string(355, '\0'), fbbsync::Layout::dos_32bit},
      {"both_sizes_linux_records", linux_users, fbbsync::Layout::linux_64bit},
      {"both_sizes_dos_records", dos_users, fbbsync::Layout::dos_32bit},
      {"empty", "", fbbsync::Layout::unknown},
      {"truncated", linux_user("K6TEN", 0, "J").substr(0, 379), fbbsync::Layout::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fbbsync::detect_layout(c.bytes, 380, 360), c.expected);
  }
}

}  // namespace
}  // namespace fbbsync_test
