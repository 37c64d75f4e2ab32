// The dialogue state machine: one handler per state reads the upper-cased line, runs the
// query it asks for and leaves through enter_state or say_goodbye, so every change of
// state writes the state file before its prompt is shown.
#include "server/dialogue_state_machine.h"

#include <cstring>

#include "common/decimal.h"
#include "platform/run_end.h"
#include "server/callsign_query.h"
#include "server/message_catalogue.h"
#include "server/name_search.h"
#include "server/program_text.h"
#include "server/server_config.h"
#include "server/zip_browse.h"

namespace server {

namespace {

constexpr std::int16_t BLOCK_FAREWELL = 12;

// The prompt block of each state, STATE_MENU first.
constexpr std::int16_t PROMPT_BLOCKS[] = {3, 5, 7, 9, 11, 13, 15};
constexpr std::int16_t HELP_MENU = 4;
constexpr std::int16_t HELP_CALL = 6;
constexpr std::int16_t HELP_LAST_NAME = 8;
constexpr std::int16_t HELP_FIRST_NAME = 10;
constexpr std::int16_t HELP_ZIP = 14;

bool zip_offered() { return server_config().zip_page_size != 0; }

bool is_help(char c) { return c == '?' || c == 'H'; }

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

[[noreturn]] void not_a_command(DialogueState& state, std::int16_t stay_in) {
  print_message_block(BLOCK_NOT_A_COMMAND);
  enter_state(state, stay_in);
}

[[noreturn]] void handle_menu(DialogueState& state, const char* line) {
  char c = line[0];
  if (is_help(c)) {
    print_banner_and_credits();
    print_message_block(HELP_MENU);
    enter_state(state, STATE_MENU);
  }
  if (c == 'B') say_goodbye(2);
  if (c == 'F' || c == 'M') say_goodbye(0);
  if (c == 'C') enter_state(state, STATE_CALL);
  if (c == 'N') enter_state(state, STATE_LAST_NAME);
  if (c == 'Z' && zip_offered()) enter_state(state, STATE_ZIP);
  not_a_command(state, STATE_MENU);
}

[[noreturn]] void handle_call(DialogueState& state, const char* line) {
  // Every callsign has at least four characters, so a shorter line is a command.
  if (std::strlen(line) > 3) {
    query_callsign(line);
    enter_state(state, STATE_CALL);
  }
  char c = line[0];
  if (is_help(c)) {
    print_message_block(HELP_CALL);
    enter_state(state, STATE_CALL);
  }
  if (c == 'B') say_goodbye(2);
  if (c == 'F') enter_state(state, STATE_MENU);
  if (c == 'M') say_goodbye(0);
  if (c == 'N') enter_state(state, STATE_LAST_NAME);
  if (c == 'Z' && zip_offered()) enter_state(state, STATE_ZIP);
  not_a_command(state, STATE_CALL);
}

[[noreturn]] void handle_last_name(DialogueState& state, const char* line) {
  if (std::strlen(line) == 1) {
    char c = line[0];
    if (is_help(c)) {
      print_message_block(HELP_LAST_NAME);
      enter_state(state, STATE_LAST_NAME);
    }
    if (c == 'B') say_goodbye(2);
    if (c == 'C') enter_state(state, STATE_CALL);
    if (c == 'F') enter_state(state, STATE_MENU);
    if (c == 'M') say_goodbye(0);
    if (c == 'Z' && zip_offered()) enter_state(state, STATE_ZIP);
    not_a_command(state, STATE_LAST_NAME);
  }
  set_name_field(state.last_name, sizeof state.last_name, line);
  empty_field(state.initial, sizeof state.initial);
  empty_field(state.first_name, sizeof state.first_name);
  if (find_last_name(state)) enter_state(state, STATE_FIRST_NAME);
  empty_field(state.last_name, sizeof state.last_name);
  list_names(state);
  state.name_position = -1;
  enter_state(state, STATE_LAST_NAME);
}

[[noreturn]] void handle_first_name(DialogueState& state, const char* line) {
  if (std::strlen(line) == 1) {
    char c = line[0];
    if (is_help(c)) {
      print_message_block(HELP_FIRST_NAME);
      enter_state(state, STATE_FIRST_NAME);
    }
    if (c == 'B') say_goodbye(2);
    if (c == 'C' || c == 'F') {
      empty_field(state.last_name, sizeof state.last_name);
      state.name_position = -1;
      enter_state(state, c == 'C' ? STATE_CALL : STATE_LAST_NAME);
    }
    if (c == 'M') say_goodbye(0);
    if (c == 'Z' && zip_offered()) enter_state(state, STATE_ZIP);
    not_a_command(state, STATE_FIRST_NAME);
  }
  set_name_field(state.first_name, sizeof state.first_name, line);
  std::int32_t remembered_position = state.name_position;
  if (find_full_name(state)) enter_state(state, STATE_NAME_MORE);
  empty_field(state.first_name, sizeof state.first_name);
  list_names(state);
  state.name_position = remembered_position;
  enter_state(state, STATE_FIRST_NAME);
}

[[noreturn]] void handle_name_more(DialogueState& state, const char* line) {
  empty_field(state.initial, sizeof state.initial);
  state.initial[0] = line[0];
  show_initial_matches(state);
  state.name_position = -1;
  empty_field(state.first_name, sizeof state.first_name);
  empty_field(state.initial, sizeof state.initial);
  empty_field(state.last_name, sizeof state.last_name);
  enter_state(state, STATE_LAST_NAME);
}

[[noreturn]] void handle_zip(DialogueState& state, const char* line) {
  if (std::strlen(line) == 5) {
    std::int32_t zip_code = common::read_decimal(line);
    if (zip_code >= 0 && zip_code <= 100000) {
      std::int16_t next_offset = list_zip_page(zip_code, 0);
      if (next_offset != 0) {
        state.zip_offset = next_offset;
        state.zip_code = zip_code;
        enter_state(state, STATE_ZIP_MORE);
      }
      enter_state(state, STATE_ZIP);
    }
  }
  char c = line[0];
  if (is_help(c)) {
    print_message_block(HELP_ZIP);
    enter_state(state, STATE_ZIP);
  }
  if (c == 'B') say_goodbye(2);
  if (c == 'C') enter_state(state, STATE_CALL);
  if (c == 'F') enter_state(state, STATE_MENU);
  if (c == 'M') say_goodbye(0);
  if (c == 'N') enter_state(state, STATE_LAST_NAME);
  not_a_command(state, STATE_ZIP);
}

[[noreturn]] void handle_zip_more(DialogueState& state, const char* line) {
  char c = line[0];
  if (c == '\0') {
    std::int16_t next_offset = list_zip_page(state.zip_code, state.zip_offset);
    if (next_offset != 0) {
      state.zip_offset = next_offset;
      enter_state(state, STATE_ZIP_MORE);
    }
    enter_state(state, STATE_ZIP);
  }
  if (is_help(c)) {
    print_message_block(HELP_ZIP);
    enter_state(state, STATE_ZIP_MORE);
  }
  if (c == 'B') say_goodbye(2);
  if (c == 'C') enter_state(state, STATE_CALL);
  if (c == 'F') enter_state(state, STATE_MENU);
  if (c == 'M') say_goodbye(0);
  if (c == 'N') enter_state(state, STATE_LAST_NAME);
  if (c == 'Z') enter_state(state, STATE_ZIP);
  not_a_command(state, STATE_ZIP_MORE);
}

}  // namespace

void dispatch_turn(DialogueState& state, char* input_line) {
  for (char* p = input_line; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  switch (state.state) {
    case STATE_MENU: handle_menu(state, input_line);
    case STATE_CALL: handle_call(state, input_line);
    case STATE_LAST_NAME: handle_last_name(state, input_line);
    case STATE_FIRST_NAME: handle_first_name(state, input_line);
    case STATE_NAME_MORE: handle_name_more(state, input_line);
    case STATE_ZIP: handle_zip(state, input_line);
    case STATE_ZIP_MORE: handle_zip_more(state, input_line);
    default: platform::end_run(2);
  }
}

void enter_state(DialogueState& state, std::int16_t new_state) {
  state.state = new_state;
  save_dialogue_state(state);
  if (new_state >= STATE_MENU && new_state <= STATE_ZIP_MORE) print_message_block(PROMPT_BLOCKS[new_state]);
  platform::end_run(1);
}

void say_goodbye(int exit_code) {
  print_message_block(BLOCK_FAREWELL);
  platform::end_run(exit_code);
}

}  // namespace server
