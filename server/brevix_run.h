// One run of the lookup server: the start-up sequence, the first turn, the turn limit
// and the hand-over of a later turn to the dialogue state machine.
#pragma once

namespace server {

// Takes the command line the BBS gave; every path ends the run with its exit code.
[[noreturn]] void brevix_run(int argc, const char* const* argv);

}  // namespace server
