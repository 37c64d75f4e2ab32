// The dialogue state file: its name, its 47-byte record and the three operations
// that create, load and save it.
#include "server/dialogue_state.h"

#include <cstring>

#include "common/bbs_callsign.h"
#include "common/le_bytes.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "server/message_catalogue.h"
#include "server/program_text.h"
#include "server/run_failure.h"
#include "server/server_config.h"

namespace server {

namespace {

constexpr std::size_t STATE_OFFSET = 0;
constexpr std::size_t ZIP_OFFSET_OFFSET = 2;
constexpr std::size_t ZIP_CODE_OFFSET = 4;
constexpr std::size_t NAME_POSITION_OFFSET = 8;
constexpr std::size_t LAST_NAME_OFFSET = 12;
constexpr std::size_t INITIAL_OFFSET = 33;
constexpr std::size_t FIRST_NAME_OFFSET = 35;
static_assert(FIRST_NAME_OFFSET + sizeof(DialogueState::first_name) == DIALOGUE_STATE_SIZE);
static_assert(LAST_NAME_OFFSET + sizeof(DialogueState::last_name) == INITIAL_OFFSET);
static_assert(INITIAL_OFFSET + sizeof(DialogueState::initial) == FIRST_NAME_OFFSET);

void write_state_file(const DialogueState& state) {
  const char* name = server_config().state_file_name;
  std::uint8_t bytes[DIALOGUE_STATE_SIZE];
  encode_dialogue_state(state, bytes);
  // Other turns of the same user may read the file at this moment: the record is
  // overwritten in place, never truncated first. A link or anything but a regular file
  // in its place is refused, so no turn writes through a name planted there.
  if (!platform::write_record_file(name, bytes, sizeof bytes)) report_cannot_open(name);
}

}  // namespace

void encode_dialogue_state(const DialogueState& state, std::uint8_t* bytes) {
  common::store_i16(bytes + STATE_OFFSET, state.state);
  common::store_i16(bytes + ZIP_OFFSET_OFFSET, state.zip_offset);
  common::store_i32(bytes + ZIP_CODE_OFFSET, state.zip_code);
  common::store_i32(bytes + NAME_POSITION_OFFSET, state.name_position);
  common::store_text(bytes + LAST_NAME_OFFSET, state.last_name, sizeof state.last_name);
  common::store_text(bytes + INITIAL_OFFSET, state.initial, sizeof state.initial);
  common::store_text(bytes + FIRST_NAME_OFFSET, state.first_name, sizeof state.first_name);
}

DialogueState decode_dialogue_state(const std::uint8_t* bytes) {
  DialogueState state;
  state.state = common::load_i16(bytes + STATE_OFFSET);
  state.zip_offset = common::load_i16(bytes + ZIP_OFFSET_OFFSET);
  state.zip_code = common::load_i32(bytes + ZIP_CODE_OFFSET);
  state.name_position = common::load_i32(bytes + NAME_POSITION_OFFSET);
  common::load_text(state.last_name, bytes + LAST_NAME_OFFSET, sizeof state.last_name);
  common::load_text(state.initial, bytes + INITIAL_OFFSET, sizeof state.initial);
  common::load_text(state.first_name, bytes + FIRST_NAME_OFFSET, sizeof state.first_name);
  return state;
}

int make_state_file_name(const char* callsign, char* output) {
  output[0] = '\0';
  if (!common::is_bbs_callsign(callsign)) return 0;
  const char* prefix = server_config().state_path_prefix;
  std::size_t prefix_length = std::strlen(prefix);
  std::size_t callsign_length = std::strlen(callsign);
  if (prefix_length + callsign_length >= sizeof ServerConfig::state_file_name) return 0;
  std::memcpy(output, prefix, prefix_length);
  for (std::size_t i = 0; i < callsign_length; ++i) output[prefix_length + i] = callsign[i] == '-' ? '.' : callsign[i];
  output[prefix_length + callsign_length] = '\0';
  return 1;
}

void create_dialogue_state() {
  write_state_file(DialogueState{});
  platform::console_printf("BREVIX.EXE Version %s\n\n", PROGRAM_VERSION);
  print_message_block(BLOCK_GREETING);
}

void load_dialogue_state(DialogueState& state) {
  const char* name = server_config().state_file_name;
  std::uint8_t bytes[DIALOGUE_STATE_SIZE];
  // A short record would leave the state to chance; it is no usable state file.
  if (platform::read_record_file(name, bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) {
    report_cannot_open(name);
  }
  state = decode_dialogue_state(bytes);
}

void save_dialogue_state(const DialogueState& state) { write_state_file(state); }

}  // namespace server
