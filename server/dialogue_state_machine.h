// The dialogue state machine: interprets one input line in the stored state, runs the
// query it asks for and says how the turn ends; finish_turn then enters the next state
// or takes leave.
#pragma once

#include <cstdint>

#include "server/dialogue_state.h"
#include "server/exit_codes.h"
#include "server/run_context.h"

namespace server {

// How a turn ends: the state entered next (saved, then its prompt shown, EXIT_STAY),
// or the end of the dialogue with its exit code, with or without the farewell block.
struct TurnOutcome {
  static constexpr std::int16_t DIALOGUE_ENDS = -1;

  std::int16_t next_state;
  int exit_code;
  bool farewell;

  static constexpr TurnOutcome enter(std::int16_t state) { return {state, EXIT_STAY, false}; }
  static constexpr TurnOutcome goodbye(int exit_code) { return {DIALOGUE_ENDS, exit_code, true}; }
};

// Upper-cases the line in place (a to z only) and hands it to the handler of the
// current state, which may print the answer to a query and change the record's
// fields. A state outside 0 to 6 ends the dialogue with exit code 2 and no output.
// A failure report on the way ends the run there.
TurnOutcome dispatch_turn(RunContext& run, DialogueState& state, char* input_line);

// Carries the outcome out and gives the run's exit code: a next state is stored in the
// record, the record saved to the run's state file and the state's prompt block
// printed; an end prints block 12 when it takes leave and leaves the state file as it
// was.
int finish_turn(const RunContext& run, DialogueState& state, const TurnOutcome& outcome);

}  // namespace server
