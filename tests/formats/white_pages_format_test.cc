// The 11-byte white-pages index entry and the texts of the 194-byte white-pages record
// against golden bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/white_pages_format.h"

namespace {

TEST(WhitePagesIndexEntryFormat, DecodesAndReEncodesGoldenBytes) {
  const std::vector<std::uint8_t> golden = {
      'W',  '1',  'X',  'Y',  'Z', 0, 0,  // 0 callsign, terminated, zero to the end of the field
      0x2A, 0x01, 0x00, 0x00,             // 7 record number 298
  };
  const common::WhitePagesIndexEntry entry = common::decode_white_pages_index_entry(golden.data());
  EXPECT_STREQ(entry.callsign, "W1XYZ");
  EXPECT_EQ(entry.record_number, 298);

  std::vector<std::uint8_t> encoded(11, 0xEE);
  common::encode_white_pages_index_entry(entry, encoded.data());
  EXPECT_EQ(encoded, golden);
}

TEST(WhitePagesIndexEntryFormat, SixCharacterCallsignAndNegativeRecordNumberRoundTrip) {
  const std::vector<std::uint8_t> golden = {
      'K',  'A',  '1',  'B',  'C', 'D', 0,  // 0 callsign of six characters, its terminator last
      0xFF, 0xFF, 0xFF, 0xFF,               // 7 record number -1, as a damaged index holds
  };
  const common::WhitePagesIndexEntry entry = common::decode_white_pages_index_entry(golden.data());
  EXPECT_STREQ(entry.callsign, "KA1BCD");
  EXPECT_EQ(entry.record_number, -1);
  std::vector<std::uint8_t> encoded(11, 0xEE);
  common::encode_white_pages_index_entry(entry, encoded.data());
  EXPECT_EQ(encoded, golden);
}

TEST(WhitePagesIndexEntryFormat, UnterminatedCallsignIsCutToSixCharacters) {
  std::vector<std::uint8_t> bytes = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 1, 0, 0, 0};
  const common::WhitePagesIndexEntry entry = common::decode_white_pages_index_entry(bytes.data());
  EXPECT_STREQ(entry.callsign, "ABCDEF");
  EXPECT_EQ(entry.record_number, 1);
}

TEST(WhitePagesRecordFormat, TextsAreReadFromTheirOffsets) {
  common::WhitePagesRecord record;
  std::memcpy(record.bytes + 0, "W1XYZ", 6);   //   0 callsign, terminated
  std::memset(record.bytes + 6, 'x', 26);      //   6 opaque bytes up to the home BBS
  std::memcpy(record.bytes + 32, "N1BBS", 6);  //  32 home BBS, terminated
  std::memset(record.bytes + 38, 'y', 156);    //  38 opaque bytes to the end of the record
  const common::WhitePagesTexts texts = common::decode_white_pages_texts(record);
  EXPECT_STREQ(texts.callsign, "W1XYZ");
  EXPECT_STREQ(texts.home_bbs, "N1BBS");
  EXPECT_EQ(common::white_pages_indexable_callsign_length(record), 5);

  std::memset(record.bytes, 'Z', 7);  // no terminator within the index field's width
  EXPECT_EQ(common::white_pages_indexable_callsign_length(record), -1);
}

}  // namespace
