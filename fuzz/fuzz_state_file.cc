// Fuzz target: the dialogue state file, decoded as a record and loaded from a hostile
// file, and the state file name formed from a hostile callsign.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/server_installation.h"
#include "server/dialogue_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::set_up_server_run();
  if (size >= common::DIALOGUE_STATE_SIZE) {
    server::DialogueState decoded = common::decode_dialogue_state(data);
    std::uint8_t again[common::DIALOGUE_STATE_SIZE];
    common::encode_dialogue_state(decoded, again);
  }
  std::string callsign(reinterpret_cast<const char*>(data), size);
  char name[server::STATE_FILE_NAME_BUFFER];
  server::make_state_file_name(callsign.c_str(), name);

  fuzz::write_scratch_file("N0CALL.1", data, size);
  std::string path = fuzz::scratch_path("N0CALL.1");
  fuzz::run_guarded([&] {
    server::DialogueState state;
    server::load_dialogue_state(path.c_str(), state);
  });
  return 0;
}
