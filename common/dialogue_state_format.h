// DialogueState, the record of the lookup server's per-user dialogue state file: the
// only thing that survives from one run of the server to the next.
//
//   OFFSET  SIZE  FIELD          TYPE             FIRST TURN
//        0     2  state          signed 16-bit    0 (STATE_MENU)
//        2     2  zip_offset     signed 16-bit    0
//        4     4  zip_code       signed 32-bit    0
//        8     4  name_position  signed 32-bit    -1
//       12    21  last_name      text, 20 chars   empty
//       33     2  initial        text, 1 char     empty
//       35    12  first_name     text, 11 chars   empty
// 47 bytes, little-endian, no header. Bytes after a text's terminator carry no meaning.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

constexpr std::size_t DIALOGUE_STATE_SIZE = 47;
constexpr std::size_t DIALOGUE_STATE_OFFSET = 0;
constexpr std::size_t DIALOGUE_ZIP_OFFSET_OFFSET = 2;
constexpr std::size_t DIALOGUE_ZIP_CODE_OFFSET = 4;
constexpr std::size_t DIALOGUE_NAME_POSITION_OFFSET = 8;
constexpr std::size_t DIALOGUE_LAST_NAME_OFFSET = 12;
constexpr std::size_t DIALOGUE_INITIAL_OFFSET = 33;
constexpr std::size_t DIALOGUE_FIRST_NAME_OFFSET = 35;

constexpr std::int16_t STATE_MENU = 0;
constexpr std::int16_t STATE_CALL = 1;
constexpr std::int16_t STATE_LAST_NAME = 2;
constexpr std::int16_t STATE_FIRST_NAME = 3;
constexpr std::int16_t STATE_NAME_MORE = 4;
constexpr std::int16_t STATE_ZIP = 5;
constexpr std::int16_t STATE_ZIP_MORE = 6;

struct DialogueState {
  std::int16_t state = STATE_MENU;
  std::int16_t zip_offset = 0;
  std::int32_t zip_code = 0;
  std::int32_t name_position = -1;
  char last_name[21] = {};
  char initial[2] = {};
  char first_name[12] = {};
};
static_assert(DIALOGUE_LAST_NAME_OFFSET + sizeof(DialogueState::last_name) == DIALOGUE_INITIAL_OFFSET);
static_assert(DIALOGUE_INITIAL_OFFSET + sizeof(DialogueState::initial) == DIALOGUE_FIRST_NAME_OFFSET);
static_assert(DIALOGUE_FIRST_NAME_OFFSET + sizeof(DialogueState::first_name) == DIALOGUE_STATE_SIZE);

// Writes all 47 bytes; each text is cut with its terminator inside its field.
void encode_dialogue_state(const DialogueState& state, std::uint8_t* bytes);

// Reads 47 bytes; the texts come out terminated within their fields.
DialogueState decode_dialogue_state(const std::uint8_t* bytes);

}  // namespace common
