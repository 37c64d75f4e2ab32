// The lookup server's run, from the command line the BBS gives to the exit code it
// reads back.
#include "server/brevix_run.h"

#include <cstdint>
#include <string>

#include "common/decimal.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/pinned_directory.h"
#include "samapi/multiplex/samapi_client.h"
#include "server/bbs_init_file.h"
#include "server/dialogue_state.h"
#include "server/dialogue_state_machine.h"
#include "server/exit_codes.h"
#include "server/input_line.h"
#include "server/message_catalogue.h"
#include "server/program_config.h"
#include "server/program_text.h"
#include "server/run_context.h"
#include "server/run_failure.h"
#include "server/server_config.h"
#include "server/user_record.h"

namespace server {

namespace {

// Command-line positions the BBS fills; position 3 (the user's flags) is not read.
constexpr int ARG_CALLSIGN = 1;
constexpr int ARG_TURN_COUNTER = 2;
constexpr int ARG_RECORD_NUMBER = 4;
constexpr int ARG_FIRST_WORD = 5;

constexpr std::int16_t LAST_TURN = 50;

// The version of the callbook interface, or 0 when it refuses the request. A missing
// interface ends the run with its failure report.
int samapi_version() {
  require_samapi();
  std::uint8_t reply[common::SAMAPI_SHORT_REPLY_SIZE];
  if (samapi::samapi_call(common::make_version_request(), reply, sizeof reply) != 0) return 0;
  return common::decode_reply_version(reply);
}

// Without the four arguments every BBS passes there is no user to serve; no file is
// read or written.
void print_usage() {
  platform::console_write("\n");
  print_banner_and_credits();
  platform::console_write("\nIncorrect usage, please see doc file.\n");
  platform::console_write("\n");
  platform::console_printf("Present SAMAPI version is %d\n\n", samapi_version());
}

// The state file name a refused callsign would have given, fit to be shown: bytes that
// are not printable become "?".
std::string shown_state_file_name(const char* callsign) {
  std::string name = std::string(server_config().state_path_prefix) + callsign;
  for (char& c : name) {
    if (c == '-') c = '.';
    else if (c < ' ' || c > '~') c = '?';
  }
  return name;
}

}  // namespace

int brevix_run(int argc, const char* const* argv) {
  ServerConfig& config = server_config();
  if (argc <= ARG_RECORD_NUMBER) {
    print_usage();
    return EXIT_TO_BBS;
  }

  std::int16_t turn_counter = common::low_16_bits(common::read_decimal(argv[ARG_TURN_COUNTER]));
  const char* record_number = argv[ARG_RECORD_NUMBER];

  std::string program_path = platform::program_path_as_dos(argv[0]);
  load_program_config(program_path.c_str());
  // The message file is chosen by the user's language, which the user record gives
  // only after the message file is open; the record is read ahead, quietly, and what
  // could not be read is reported once the message file is there to report it.
  BbsInitLines init_lines;
  const int init_scanned = scan_bbs_init_file(config.bbs_init_path, init_lines);
  UserRecordRead user;
  if (init_scanned != 0) user = read_user_record_bytes(init_lines.system_directory, record_number);
  config.language = language_of(user);
  open_message_file();
  store_bbs_init_lines(init_scanned, init_lines);
  store_user_record(user);
  RunContext run;
  if (!make_state_file_name(argv[ARG_CALLSIGN], run.state_file_name)) {
    report_cannot_open(shown_state_file_name(argv[ARG_CALLSIGN]).c_str());
  }

  if (turn_counter == 0) {
    create_dialogue_state(run.state_file_name);
    print_message_block(BLOCK_MENU_PROMPT);
    return EXIT_STAY;
  }
  if (turn_counter > LAST_TURN) return EXIT_DISCONNECT;
  // The callbook, its date files and its zip index must come from one release even when
  // a new one is swapped in while this turn runs; a directory that cannot be pinned is
  // read by its path, and its absence is reported where a file of it is needed.
  platform::pin_directory(config.sam_directory);

  DialogueState state;
  load_dialogue_state(run.state_file_name, state);
  char input_line[INPUT_LINE_CHARACTERS + 1];
  build_input_line(argc - ARG_FIRST_WORD, argv + ARG_FIRST_WORD, input_line);
  return finish_turn(run, state, dispatch_turn(run, state, input_line));
}

}  // namespace server
