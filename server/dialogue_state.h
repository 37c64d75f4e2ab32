// DialogueState, the record of the per-user dialogue state file: the only thing that
// survives from one run of the server to the next.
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

namespace server {

constexpr std::size_t DIALOGUE_STATE_SIZE = 47;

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

void encode_dialogue_state(const DialogueState& state, std::uint8_t* bytes);
DialogueState decode_dialogue_state(const std::uint8_t* bytes);

// Forms the state file name from state_path_prefix and the callsign ("-" becomes ".").
// Returns 0 when the callsign is not a BBS callsign (letters, digits, one "-" suffix,
// at most 9 characters) or the name does not fit its field.
int make_state_file_name(const char* callsign, char* output);

// Writes the first-turn record, then prints the version line and block 2. A file that
// cannot be written is reported (name, blocks 19 and 17) and ends the run with 0.
void create_dialogue_state();

// Reads the record; a file that cannot be opened or is shorter than a record is
// reported as above and ends the run with 0.
void load_dialogue_state(DialogueState& state);

// Rewrites the record; failure is reported as above and ends the run with 0.
void save_dialogue_state(const DialogueState& state);

}  // namespace server
