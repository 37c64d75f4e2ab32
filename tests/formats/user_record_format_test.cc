// The three items of a 360-byte INF.SYS record against golden bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/user_record_format.h"

namespace {

TEST(UserRecordFormat, DecodesAndReEncodesGoldenBytes) {
  std::vector<std::uint8_t> golden(360, 0);
  std::memcpy(&golden[0], "KA1BCD", 6);          //   0 callsign, six characters and the terminator
  golden[93] = 0x01;                             //  93 language 1, the second message file
  std::memcpy(&golden[139], "BARTHOLOMEW", 11);  // 139 first name, terminated
  const common::UserRecord record = common::decode_user_record(golden.data());
  EXPECT_STREQ(record.callsign, "KA1BCD");
  EXPECT_EQ(record.language, 1);
  EXPECT_STREQ(record.first_name, "BARTHOLOMEW");

  std::vector<std::uint8_t> encoded(360, 0xEE);
  common::encode_user_record(record, encoded.data());
  EXPECT_EQ(encoded, golden);
}

TEST(UserRecordFormat, ForeignBytesAreIgnoredAndTextsCutToTheirFields) {
  // The BBS fills the rest of the record; the suite reads its three items only.
  std::vector<std::uint8_t> bytes(360, 'X');
  bytes[93] = 0xFF;  // 93 language -1, as a damaged record holds
  const common::UserRecord record = common::decode_user_record(bytes.data());
  EXPECT_STREQ(record.callsign, "XXXXXX");
  EXPECT_EQ(record.language, -1);
  EXPECT_STREQ(record.first_name, "XXXXXXXXXXXX");

  std::vector<std::uint8_t> expected(360, 0);
  std::memset(&expected[0], 'X', 6);
  expected[93] = 0xFF;
  std::memset(&expected[139], 'X', 12);
  std::vector<std::uint8_t> encoded(360, 0xEE);
  common::encode_user_record(record, encoded.data());
  EXPECT_EQ(encoded, expected);
}

}  // namespace
