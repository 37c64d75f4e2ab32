// The 160-byte CallbookRecord codec against golden bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/callbook_record.h"

namespace {

// Lays out one 160-byte record by hand and runs the codec over it in both directions: decoding
// must give the listed values, and encoding those must give the same bytes again. A second record
// without a single NUL shows where each text is cut. Numbers are stored low byte first, and texts
// are padded with zeros to the width of their field.
std::vector<std::uint8_t> golden_record() {
  std::vector<std::uint8_t> bytes(160, 0);
  // Copies the characters without their terminator; the NUL after each text is there because the
  // vector starts as zeros.
  auto put = [&](std::size_t at, const char* text) { std::memcpy(&bytes[at], text, std::strlen(text)); };
  bytes[0] = 0x39, bytes[1] = 0x30;    //   0 record number 12345
  bytes[4] = 0x07;                     //   4 name position 7
  bytes[8] = 0x00, bytes[9] = 0x01;    //   8 name group 256
  // 0x0856 is 8 * 256 + 86 = 2134.
  bytes[28] = 0x56, bytes[29] = 0x08;  //  28 zip code 2134
  bytes[32] = 61;                      //  32 birth year 61
  put(36, "W1XYZ");                    //  36 callsign
  put(43, "E");                        //  43 licence class
  put(45, "SMITH JR");                 //  45 last name
  put(66, "JOHN");                     //  66 first name
  put(78, "Q");                        //  78 middle initial
  put(80, "12 MAIN ST");               //  80 street
  put(116, "BOSTON");                  // 116 city
  put(137, "MA");                      // 137 state
  // The note begins at 146, so this text has no room for a terminator in the record; the decoded
  // field must add one, as the string comparison of zip_text needs it.
  put(140, "K1A0B1");                  // 140 zip text, all six bytes
  put(146, "EX K1XYZ");                // 146 note
  return bytes;
}

TEST(CallbookRecordCodec, DecodesAndReEncodesGoldenBytes) {
  const std::vector<std::uint8_t> golden = golden_record();
  const common::CallbookRecord record = common::decode_callbook_record(golden.data());
  EXPECT_EQ(record.record_number, 12345);
  EXPECT_EQ(record.name_position, 7);
  EXPECT_EQ(record.name_group, 256);
  EXPECT_EQ(record.zip_code, 2134);
  EXPECT_EQ(record.birth_year, 61);
  EXPECT_STREQ(record.callsign, "W1XYZ");
  EXPECT_STREQ(record.licence_class, "E");
  EXPECT_STREQ(record.last_name, "SMITH JR");
  EXPECT_STREQ(record.first_name, "JOHN");
  EXPECT_STREQ(record.middle_initial, "Q");
  EXPECT_STREQ(record.street, "12 MAIN ST");
  EXPECT_STREQ(record.city, "BOSTON");
  EXPECT_STREQ(record.state, "MA");
  EXPECT_STREQ(record.zip_text, "K1A0B1");
  EXPECT_STREQ(record.note, "EX K1XYZ");

  // Filled with 0xEE so that a byte the encoder leaves unwritten, padding included, differs from
  // the golden zeros.
  std::vector<std::uint8_t> encoded(160, 0xEE);
  common::encode_callbook_record(record, encoded.data());
  EXPECT_EQ(encoded, golden);
}

TEST(CallbookRecordCodec, UnterminatedFieldsAreCutWithinTheirWidth) {
  std::vector<std::uint8_t> bytes(160, 'X');
  const common::CallbookRecord record = common::decode_callbook_record(bytes.data());
  // The callsign has the seven bytes 36 to 42, and its last one is given up for the terminator,
  // which leaves 6. The last name keeps 20 of 21 and the note 13 of 14 in the same way, while the
  // zip text keeps all 6.
  EXPECT_EQ(std::strlen(record.callsign), 6u);
  EXPECT_EQ(std::strlen(record.last_name), 20u);
  EXPECT_EQ(std::strlen(record.zip_text), 6u);
  EXPECT_EQ(std::strlen(record.note), 13u);
  std::vector<std::uint8_t> encoded(160);
  common::encode_callbook_record(record, encoded.data());
  EXPECT_EQ(encoded[36 + 6], 0);
  // 146 + 13 = 159 is the last byte of the record.
  EXPECT_EQ(encoded[146 + 13], 0);
  EXPECT_EQ(encoded[145], 'X');  // the zip text keeps all six bytes
}

}  // namespace
