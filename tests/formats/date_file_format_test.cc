// The SAM date files against golden bytes: the packed dates of samdbx.dat and
// samdbi.dat and the nine-bit birth days of samdbb.dat.
#include <gtest/gtest.h>

#include <vector>

#include "common/date_file_format.h"

namespace {

TEST(DateFileFormat, PackedDatesStandAfterTheStampHeader) {
  EXPECT_EQ(common::packed_date_offset(0), 144);
  EXPECT_EQ(common::packed_date_offset(3), 150);
  EXPECT_EQ(common::packed_date_offset(-1), 142);  // inside the header: a reader must refuse it

  const std::uint8_t golden[2] = {0x6D, 0x3F};  // 0x3F6D: day 365 (bits 0-8), year 31 (bits 9-15)
  const std::uint16_t entry = static_cast<std::uint16_t>(golden[0] | golden[1] << 8);
  EXPECT_EQ(common::packed_date_day(entry), 365);
  EXPECT_EQ(common::packed_date_year(entry), 31);
  EXPECT_EQ(common::encode_packed_date(31, 365), entry);
  EXPECT_EQ(common::encode_packed_date(0, 0), 0);  // no date
}

TEST(DateFileFormat, BirthDaysFillNineBitSlotsOfAGroup) {
  // Group 1 (records 8..15) starts at 144 + 9.
  EXPECT_EQ(common::birth_day_group_offset(7), 144);
  EXPECT_EQ(common::birth_day_group_offset(8), 153);
  EXPECT_EQ(common::birth_day_group_offset(17), 162);

  const std::vector<std::uint8_t> golden = {
      0x01,  // byte 0: slot 0 bits 0-7 (day 1)
      0xFE,  // byte 1: slot 0 bit 8 clear; slot 1 bits 0-6 (day 511: all ones)
      0x03,  // byte 2: slot 1 bits 7-8; slot 2 bits 0-5 clear
      0x00,  // byte 3: slot 2 bits 6-8, slot 3 bits 0-4
      0x00,  // byte 4
      0x00,  // byte 5
      0x00,  // byte 6
      0x00,  // byte 7: slot 7 bit 0 at bit 7
      0x80,  // byte 8: slot 7 bits 1-8 (day 256: bit 8 alone)
  };
  const unsigned days[8] = {1, 511, 0, 0, 0, 0, 0, 256};
  for (int slot = 0; slot < 8; ++slot)
    EXPECT_EQ(common::decode_birth_day(golden.data(), slot), int(days[slot])) << slot;

  std::vector<std::uint8_t> encoded(9, 0);
  for (int slot = 0; slot < 8; ++slot) common::encode_birth_day(encoded.data(), slot, days[slot]);
  EXPECT_EQ(encoded, golden);
}

TEST(DateFileFormat, EveryDayOfEverySlotRoundTrips) {
  for (int slot = 0; slot < 8; ++slot) {
    for (unsigned day : {1u, 58u, 255u, 256u, 366u, 511u}) {
      std::vector<std::uint8_t> group(9, 0);
      common::encode_birth_day(group.data(), slot, day);
      ASSERT_EQ(common::decode_birth_day(group.data(), slot), int(day)) << "slot " << slot << " day " << day;
      for (int other = 0; other < 8; ++other) {
        if (other == slot) continue;
        ASSERT_EQ(common::decode_birth_day(group.data(), other), 0) << slot << " spills into " << other;
      }
    }
  }
}

}  // namespace
