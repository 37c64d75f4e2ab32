// The exit codes by which a run of the lookup server tells the BBS what to do next.
#pragma once

namespace server {

// Back to the BBS: the user left the service (F or M), or a failure report ended the
// run, or the usage text was shown.
constexpr int EXIT_TO_BBS = 0;
// The user stays in the service: the BBS runs the server again with the next line.
constexpr int EXIT_STAY = 1;
// The BBS disconnects the user: B, the turn limit, or a state file holding no state.
constexpr int EXIT_DISCONNECT = 2;

}  // namespace server
