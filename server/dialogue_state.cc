// The dialogue state file: its name and the three operations that create, load and
// save its record.
#include "server/dialogue_state.h"

#include <cstring>

#include "common/bbs_callsign.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "server/message_catalogue.h"
#include "server/program_text.h"
#include "server/run_failure.h"
#include "server/server_config.h"

namespace server {

namespace {

void write_state_file(const char* name, const DialogueState& state) {
  std::uint8_t bytes[common::DIALOGUE_STATE_SIZE];
  common::encode_dialogue_state(state, bytes);
  // Other turns of the same user may read the file at this moment: the record is
  // overwritten in place, never truncated first. A link or anything but a regular file
  // in its place is refused, so no turn writes through a name planted there.
  if (!platform::write_record_file(name, bytes, sizeof bytes)) report_cannot_open(name);
}

}  // namespace

bool make_state_file_name(const char* callsign, char* output) {
  output[0] = '\0';
  if (!common::is_bbs_callsign(callsign)) return false;
  const char* prefix = server_config().state_path_prefix;
  std::size_t prefix_length = std::strlen(prefix);
  std::size_t callsign_length = std::strlen(callsign);
  if (prefix_length + callsign_length >= STATE_FILE_NAME_BUFFER) return false;
  std::memcpy(output, prefix, prefix_length);
  for (std::size_t i = 0; i < callsign_length; ++i) output[prefix_length + i] = callsign[i] == '-' ? '.' : callsign[i];
  output[prefix_length + callsign_length] = '\0';
  return true;
}

void create_dialogue_state(const char* name) {
  write_state_file(name, DialogueState{});
  platform::console_printf("BREVIX.EXE Version %s\n\n", PROGRAM_VERSION);
  print_message_block(BLOCK_GREETING);
}

void load_dialogue_state(const char* name, DialogueState& state) {
  std::uint8_t bytes[common::DIALOGUE_STATE_SIZE];
  // A short record would leave the state to chance; it is no usable state file.
  if (platform::read_record_file(name, bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) {
    report_cannot_open(name);
  }
  state = common::decode_dialogue_state(bytes);
}

void save_dialogue_state(const char* name, const DialogueState& state) { write_state_file(name, state); }

}  // namespace server
