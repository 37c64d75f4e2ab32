// The dialogue state machine: interprets one input line in the stored state, runs the
// query it asks for, enters the next state and ends the run with its exit code.
#pragma once

#include "server/dialogue_state.h"

namespace server {

// Upper-cases the line in place (a to z only) and hands it to the handler of the
// current state; a state outside 0 to 6 ends the run with exit code 2 and no output.
// Every path ends the run.
[[noreturn]] void dispatch_turn(DialogueState& state, char* input_line);

// Stores the new state, saves the record, prints the prompt block of the new state
// and ends the run with exit code 1.
[[noreturn]] void enter_state(DialogueState& state, std::int16_t new_state);

// Prints message block 12 and ends the run with the exit code; the state file is not
// written.
[[noreturn]] void say_goodbye(int exit_code);

}  // namespace server
