// The dialogue state record, byte by byte.
#include "common/dialogue_state_format.h"

#include "common/le_bytes.h"

namespace common {

void encode_dialogue_state(const DialogueState& state, std::uint8_t* bytes) {
  store_i16(bytes + DIALOGUE_STATE_OFFSET, state.state);
  store_i16(bytes + DIALOGUE_ZIP_OFFSET_OFFSET, state.zip_offset);
  store_i32(bytes + DIALOGUE_ZIP_CODE_OFFSET, state.zip_code);
  store_i32(bytes + DIALOGUE_NAME_POSITION_OFFSET, state.name_position);
  store_text(bytes + DIALOGUE_LAST_NAME_OFFSET, state.last_name, sizeof state.last_name);
  store_text(bytes + DIALOGUE_INITIAL_OFFSET, state.initial, sizeof state.initial);
  store_text(bytes + DIALOGUE_FIRST_NAME_OFFSET, state.first_name, sizeof state.first_name);
}

DialogueState decode_dialogue_state(const std::uint8_t* bytes) {
  DialogueState state;
  state.state = load_i16(bytes + DIALOGUE_STATE_OFFSET);
  state.zip_offset = load_i16(bytes + DIALOGUE_ZIP_OFFSET_OFFSET);
  state.zip_code = load_i32(bytes + DIALOGUE_ZIP_CODE_OFFSET);
  state.name_position = load_i32(bytes + DIALOGUE_NAME_POSITION_OFFSET);
  load_text(state.last_name, bytes + DIALOGUE_LAST_NAME_OFFSET, sizeof state.last_name);
  load_text(state.initial, bytes + DIALOGUE_INITIAL_OFFSET, sizeof state.initial);
  load_text(state.first_name, bytes + DIALOGUE_FIRST_NAME_OFFSET, sizeof state.first_name);
  return state;
}

}  // namespace common
