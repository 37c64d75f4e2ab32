// The scratch installation and turn runner of the in-process dialogue tests.
#include "tests/server_dialogue/dialogue_fixture.h"

#include <cstdlib>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/run_end.h"
#include "server/dialogue_state_machine.h"
#include "server/message_catalogue.h"

namespace dialogue_fixtures {

namespace {

[[noreturn]] void throw_run_end(int code) { throw DialogueTestRunEnded{code}; }

}  // namespace

std::string marker_message_file() {
  std::string text = "# labels\n";
  for (int n = 1; n <= 17; ++n) text += "L" + std::to_string(n) + "\n";
  for (int n = 2; n <= 28; ++n) text += "#\n[B" + std::to_string(n) + "]\n";
  return text;
}

void DialogueTest::SetUp() {
  unsetenv("SAMAPI");
  setenv("SAMAPI_REGISTRY", scratch.at("no-registry.conf").c_str(), 1);
  server::ServerConfig& config = server::server_config();
  config = server::ServerConfig{};
  scratch.write("messages.txt", marker_message_file());
  scratch.write("BREVIX.CFG", "init\nstate\nsam\n5\n" + scratch.at("messages.txt") + "\n");
  std::strcpy(config.config_file_name, scratch.at("BREVIX.CFG").c_str());
  config.config_text = *platform::read_whole_file(config.config_file_name, platform::FileMode::read_text);
  std::strcpy(config.sam_directory, scratch.at("sam").c_str());
  std::strcpy(config.bbs_system_directory, scratch.at("bbs").c_str());
  config.zip_page_size = 5;
  server::open_message_file();
  platform::set_run_end_handler(throw_run_end);
}

void DialogueTest::TearDown() { platform::set_run_end_handler(nullptr); }

void DialogueTest::load_callbook(const std::vector<samapi::StationEntry>& stations) {
  test_support::make_fixture_callbook(scratch, "sam", stations);
}

TurnResult DialogueTest::turn(const server::DialogueState& state, const std::string& line) {
  write_state(state);
  server::DialogueState loaded = state;
  std::string buffer = line;
  return run([&](server::RunContext& context) {
    return server::finish_turn(context, loaded, server::dispatch_turn(context, loaded, buffer.data()));
  });
}

server::RunContext DialogueTest::fresh_run_context() const {
  server::RunContext context;
  std::strcpy(context.state_file_name, scratch.at("N0CALL").c_str());
  return context;
}

void DialogueTest::write_state(const server::DialogueState& state) const {
  std::uint8_t bytes[common::DIALOGUE_STATE_SIZE];
  common::encode_dialogue_state(state, bytes);
  scratch.write("N0CALL", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string DialogueTest::state_file_bytes() const { return scratch.read("N0CALL"); }

std::optional<server::DialogueState> DialogueTest::saved_state() const {
  std::string bytes = state_file_bytes();
  if (bytes.size() != common::DIALOGUE_STATE_SIZE) return std::nullopt;
  return common::decode_dialogue_state(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

}  // namespace dialogue_fixtures
