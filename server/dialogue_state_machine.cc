// The dialogue state machine: one handler per state reads the upper-cased line and runs
// the query it asks for; a line that is a command is looked up in the state's command
// table. Every handler returns the outcome, and finish_turn alone writes the state file
// before the prompt is shown.
#include "server/dialogue_state_machine.h"

#include <cstring>

#include "common/ascii.h"
#include "common/decimal.h"
#include "server/callsign_query.h"
#include "server/message_catalogue.h"
#include "server/name_search.h"
#include "server/program_text.h"
#include "server/server_config.h"
#include "server/zip_browse.h"

namespace server {

namespace {

// The prompt block of each state, STATE_MENU first.
constexpr std::int16_t PROMPT_BLOCKS[] = {BLOCK_MENU_PROMPT,       BLOCK_CALL_PROMPT,      BLOCK_LAST_NAME_PROMPT,
                                          BLOCK_FIRST_NAME_PROMPT, BLOCK_NAME_MORE_PROMPT, BLOCK_ZIP_PROMPT,
                                          BLOCK_ZIP_MORE_PROMPT};

enum class Action {
  help,                   // the state's help block, then its prompt again
  disconnect,             // farewell; the BBS disconnects the user
  leave,                  // farewell; back to the BBS
  enter,                  // the next state
  enter_if_zip_offered,   // the next state when BREVIX.CFG offers zip browsing
  forget_name_and_enter,  // the last name is dropped, then the next state
};

// One command letter of a state: what it does and the state it leads to.
struct Command {
  char letter;
  Action action;
  std::int16_t next_state;
};

constexpr std::int16_t NONE = TurnOutcome::DIALOGUE_ENDS;

constexpr Command MENU_COMMANDS[] = {
    {'?', Action::help, STATE_MENU},
    {'H', Action::help, STATE_MENU},
    {'B', Action::disconnect, NONE},
    {'C', Action::enter, STATE_CALL},
    {'F', Action::leave, NONE},
    {'M', Action::leave, NONE},
    {'N', Action::enter, STATE_LAST_NAME},
    {'Z', Action::enter_if_zip_offered, STATE_ZIP},
};

constexpr Command CALL_COMMANDS[] = {
    {'?', Action::help, STATE_CALL},
    {'H', Action::help, STATE_CALL},
    {'B', Action::disconnect, NONE},
    {'F', Action::enter, STATE_MENU},
    {'M', Action::leave, NONE},
    {'N', Action::enter, STATE_LAST_NAME},
    {'Z', Action::enter_if_zip_offered, STATE_ZIP},
};

constexpr Command LAST_NAME_COMMANDS[] = {
    {'?', Action::help, STATE_LAST_NAME},
    {'H', Action::help, STATE_LAST_NAME},
    {'B', Action::disconnect, NONE},
    {'C', Action::enter, STATE_CALL},
    {'F', Action::enter, STATE_MENU},
    {'M', Action::leave, NONE},
    {'Z', Action::enter_if_zip_offered, STATE_ZIP},
};

constexpr Command FIRST_NAME_COMMANDS[] = {
    {'?', Action::help, STATE_FIRST_NAME},
    {'H', Action::help, STATE_FIRST_NAME},
    {'B', Action::disconnect, NONE},
    {'C', Action::forget_name_and_enter, STATE_CALL},
    {'F', Action::forget_name_and_enter, STATE_LAST_NAME},
    {'M', Action::leave, NONE},
    {'Z', Action::enter_if_zip_offered, STATE_ZIP},
};

constexpr Command ZIP_COMMANDS[] = {
    {'?', Action::help, STATE_ZIP},        {'H', Action::help, STATE_ZIP},   {'B', Action::disconnect, NONE},
    {'C', Action::enter, STATE_CALL},      {'F', Action::enter, STATE_MENU}, {'M', Action::leave, NONE},
    {'N', Action::enter, STATE_LAST_NAME},
};

constexpr Command ZIP_MORE_COMMANDS[] = {
    {'?', Action::help, STATE_ZIP_MORE},   {'H', Action::help, STATE_ZIP_MORE}, {'B', Action::disconnect, NONE},
    {'C', Action::enter, STATE_CALL},      {'F', Action::enter, STATE_MENU},    {'M', Action::leave, NONE},
    {'N', Action::enter, STATE_LAST_NAME}, {'Z', Action::enter, STATE_ZIP},
};

// The commands of a state and what its help letters show: the help block, after the
// banner and credits in the menu.
struct StateCommands {
  const Command* begin;
  const Command* end;
  std::int16_t help_block;
  bool help_shows_banner;
};

template <std::size_t N>
constexpr StateCommands commands_of(const Command (&table)[N], std::int16_t help_block, bool banner = false) {
  return {table, table + N, help_block, banner};
}

// Indexed by state; STATE_NAME_MORE takes any line as an initial and has no commands.
constexpr StateCommands STATE_COMMANDS[] = {
    commands_of(MENU_COMMANDS, BLOCK_MENU_HELP, true),
    commands_of(CALL_COMMANDS, BLOCK_CALL_HELP),
    commands_of(LAST_NAME_COMMANDS, BLOCK_LAST_NAME_HELP),
    commands_of(FIRST_NAME_COMMANDS, BLOCK_FIRST_NAME_HELP),
    {nullptr, nullptr, 0, false},
    commands_of(ZIP_COMMANDS, BLOCK_ZIP_HELP),
    commands_of(ZIP_MORE_COMMANDS, BLOCK_ZIP_HELP),
};

bool zip_offered() { return server_config().zip_page_size != 0; }

// Copies at most width - 1 characters of the line and zero-fills the rest of the field.
void set_name_field(char* field, std::size_t width, const char* line) {
  std::memset(field, 0, width);
  std::size_t n = 0;
  while (n + 1 < width && line[n] != '\0') {
    field[n] = line[n];
    ++n;
  }
}

void empty_field(char* field, std::size_t width) { std::memset(field, 0, width); }

TurnOutcome not_a_command(const DialogueState& state) {
  print_message_block(BLOCK_NOT_A_COMMAND);
  return TurnOutcome::enter(state.state);
}

// The line's first character as a command of the current state.
TurnOutcome run_command(DialogueState& state, char letter) {
  const StateCommands& commands = STATE_COMMANDS[state.state];
  for (const Command* command = commands.begin; command != commands.end; ++command) {
    if (command->letter != letter) continue;
    switch (command->action) {
      case Action::help:
        if (commands.help_shows_banner) print_banner_and_credits();
        print_message_block(commands.help_block);
        return TurnOutcome::enter(command->next_state);
      case Action::disconnect: return TurnOutcome::goodbye(EXIT_DISCONNECT);
      case Action::leave: return TurnOutcome::goodbye(EXIT_TO_BBS);
      case Action::enter: return TurnOutcome::enter(command->next_state);
      case Action::enter_if_zip_offered:
        return zip_offered() ? TurnOutcome::enter(command->next_state) : not_a_command(state);
      case Action::forget_name_and_enter:
        empty_field(state.last_name, sizeof state.last_name);
        state.name_position = -1;
        return TurnOutcome::enter(command->next_state);
    }
  }
  return not_a_command(state);
}

TurnOutcome handle_call(RunContext& run, DialogueState& state, const char* line) {
  // Every callsign has at least four characters, so a shorter line is a command.
  if (std::strlen(line) <= 3) return run_command(state, line[0]);
  query_callsign(run.release_stamp, line);
  return TurnOutcome::enter(STATE_CALL);
}

TurnOutcome handle_last_name(DialogueState& state, const char* line) {
  if (std::strlen(line) == 1) return run_command(state, line[0]);
  set_name_field(state.last_name, sizeof state.last_name, line);
  empty_field(state.initial, sizeof state.initial);
  empty_field(state.first_name, sizeof state.first_name);
  if (find_last_name(state)) return TurnOutcome::enter(STATE_FIRST_NAME);
  empty_field(state.last_name, sizeof state.last_name);
  list_names(state);
  state.name_position = -1;
  return TurnOutcome::enter(STATE_LAST_NAME);
}

TurnOutcome handle_first_name(DialogueState& state, const char* line) {
  if (std::strlen(line) == 1) return run_command(state, line[0]);
  set_name_field(state.first_name, sizeof state.first_name, line);
  std::int32_t remembered_position = state.name_position;
  if (find_full_name(state)) return TurnOutcome::enter(STATE_NAME_MORE);
  empty_field(state.first_name, sizeof state.first_name);
  list_names(state);
  state.name_position = remembered_position;
  return TurnOutcome::enter(STATE_FIRST_NAME);
}

TurnOutcome handle_name_more(RunContext& run, DialogueState& state, const char* line) {
  empty_field(state.initial, sizeof state.initial);
  state.initial[0] = line[0];
  show_initial_matches(run.release_stamp, state);
  state.name_position = -1;
  empty_field(state.first_name, sizeof state.first_name);
  empty_field(state.initial, sizeof state.initial);
  empty_field(state.last_name, sizeof state.last_name);
  return TurnOutcome::enter(STATE_LAST_NAME);
}

// Lists the page of zip_code from offset: STATE_ZIP_MORE when more follows, else STATE_ZIP.
TurnOutcome zip_page(RunContext& run, DialogueState& state, std::int32_t zip_code, std::int16_t offset) {
  std::int16_t next_offset = list_zip_page(run.release_stamp, zip_code, offset);
  if (next_offset == 0) return TurnOutcome::enter(STATE_ZIP);
  state.zip_offset = next_offset;
  state.zip_code = zip_code;
  return TurnOutcome::enter(STATE_ZIP_MORE);
}

TurnOutcome handle_zip(RunContext& run, DialogueState& state, const char* line) {
  if (std::strlen(line) == 5) {
    std::int32_t zip_code = common::read_decimal(line);
    if (zip_code >= 0 && zip_code <= 100000) return zip_page(run, state, zip_code, 0);
  }
  return run_command(state, line[0]);
}

TurnOutcome handle_zip_more(RunContext& run, DialogueState& state, const char* line) {
  if (line[0] == '\0') return zip_page(run, state, state.zip_code, state.zip_offset);
  return run_command(state, line[0]);
}

}  // namespace

TurnOutcome dispatch_turn(RunContext& run, DialogueState& state, char* input_line) {
  for (char* p = input_line; *p != '\0'; ++p) {
    *p = common::ascii_upper(*p);
  }
  switch (state.state) {
    case STATE_MENU: return run_command(state, input_line[0]);
    case STATE_CALL: return handle_call(run, state, input_line);
    case STATE_LAST_NAME: return handle_last_name(state, input_line);
    case STATE_FIRST_NAME: return handle_first_name(state, input_line);
    case STATE_NAME_MORE: return handle_name_more(run, state, input_line);
    case STATE_ZIP: return handle_zip(run, state, input_line);
    case STATE_ZIP_MORE: return handle_zip_more(run, state, input_line);
    // A state file holding no state: the BBS disconnects the user, nothing is shown.
    default: return {TurnOutcome::DIALOGUE_ENDS, EXIT_DISCONNECT, false};
  }
}

int finish_turn(const RunContext& run, DialogueState& state, const TurnOutcome& outcome) {
  if (outcome.next_state == TurnOutcome::DIALOGUE_ENDS) {
    if (outcome.farewell) print_message_block(BLOCK_FAREWELL);
    return outcome.exit_code;
  }
  state.state = outcome.next_state;
  save_dialogue_state(run.state_file_name, state);
  print_message_block(PROMPT_BLOCKS[outcome.next_state]);
  return outcome.exit_code;
}

}  // namespace server
