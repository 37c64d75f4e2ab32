// The 47-byte DialogueState record against golden bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/dialogue_state_format.h"

namespace {

// Checks the dialogue state codec in three ways: a filled record decoded and encoded back to the
// same bytes, a default DialogueState encoded as a first turn has it, and a damaged record with
// negative numbers and no terminators. The numbers are signed and stored low byte first, the state
// and zip offset in two bytes, the zip code and name position in four. The three texts follow from
// byte 12 to the end.
std::vector<std::uint8_t> golden_state() {
  std::vector<std::uint8_t> bytes(47, 0);
  auto put = [&](std::size_t at, const char* text) { std::memcpy(&bytes[at], text, std::strlen(text)); };
  bytes[0] = 0x06;                                     //  0 state 6 (zip, more)
  bytes[2] = 0x14;                                     //  2 zip offset 20
  bytes[4] = 0x56, bytes[5] = 0x08;                    //  4 zip code 2134
  // The value needs more than 16 bits: a codec that kept only the low two bytes, 0xFFFE, would
  // lose the 0x0001 above them.
  bytes[8] = 0xFE, bytes[9] = 0xFF, bytes[10] = 0x01;  //  8 name position 0x0001FFFE
  // Twenty characters fill bytes 12 to 31, so byte 32 is the only one left for the terminator
  // before the initial at 33.
  put(12, "SMITHERSON-WAINWRIGH");                     // 12 last name, all 20 characters
  put(33, "Q");                                        // 33 initial
  put(35, "JOHN");                                     // 35 first name
  return bytes;
}

TEST(DialogueStateFormat, DecodesAndReEncodesGoldenBytes) {
  const std::vector<std::uint8_t> golden = golden_state();
  const common::DialogueState state = common::decode_dialogue_state(golden.data());
  EXPECT_EQ(state.state, common::STATE_ZIP_MORE);
  EXPECT_EQ(state.zip_offset, 20);
  EXPECT_EQ(state.zip_code, 2134);
  EXPECT_EQ(state.name_position, 0x0001FFFE);
  EXPECT_STREQ(state.last_name, "SMITHERSON-WAINWRIGH");
  EXPECT_STREQ(state.initial, "Q");
  EXPECT_STREQ(state.first_name, "JOHN");

  // Any byte the encoder skips stays 0xEE and fails the comparison, so all 47 must be written.
  std::vector<std::uint8_t> encoded(47, 0xEE);
  common::encode_dialogue_state(state, encoded.data());
  EXPECT_EQ(encoded, golden);
}

TEST(DialogueStateFormat, FirstTurnRecordIsMenuWithNoNamePosition) {
  std::vector<std::uint8_t> expected(47, 0);
  // -1 is four 0xFF bytes in two's complement. It marks "no position", since 0 would look like a
  // real one; all other fields start as zero.
  expected[8] = expected[9] = expected[10] = expected[11] = 0xFF;  // name position -1
  std::vector<std::uint8_t> encoded(47, 0xEE);
  common::encode_dialogue_state(common::DialogueState{}, encoded.data());
  EXPECT_EQ(encoded, expected);
}

TEST(DialogueStateFormat, NegativeNumbersAndUnterminatedTextsSurviveARoundTrip) {
  std::vector<std::uint8_t> bytes(47, 'X');
  bytes[0] = 0xFF, bytes[1] = 0xFF;  //  0 state -1, as a damaged file holds
  bytes[2] = 0x00, bytes[3] = 0x80;  //  2 zip offset -32768
  const common::DialogueState state = common::decode_dialogue_state(bytes.data());
  EXPECT_EQ(state.state, -1);
  EXPECT_EQ(state.zip_offset, -32768);
  // 'X' is 0x58, and the four bytes of the zip code were left at it.
  EXPECT_EQ(state.zip_code, 0x58585858);
  EXPECT_EQ(std::strlen(state.last_name), 20u);
  EXPECT_EQ(std::strlen(state.initial), 1u);
  EXPECT_EQ(std::strlen(state.first_name), 11u);

  std::vector<std::uint8_t> encoded(47);
  common::encode_dialogue_state(state, encoded.data());
  // 0x8000 is the lowest 16-bit value; it comes back as -32768 and not 32768 only if the decoder
  // extends the sign.
  EXPECT_EQ(common::decode_dialogue_state(encoded.data()).zip_offset, -32768);
  EXPECT_EQ(encoded[12 + 20], 0);  // each text is cut with its terminator inside its field
  EXPECT_EQ(encoded[33 + 1], 0);
  EXPECT_EQ(encoded[35 + 11], 0);
}

}  // namespace
