// One run of the lookup server: the start-up sequence, the first turn, the turn limit
// and the hand-over of a later turn to the dialogue state machine.
#pragma once

namespace server {

// Takes the command line the BBS gave and returns the run's exit code
// (server/exit_codes.h); a failure report on the way ends the run there.
int brevix_run(int argc, const char* const* argv);

}  // namespace server
