// The form of a callsign as a BBS passes it: the lookup server names the user's state
// file after it, and the session host for node software takes no other.
#pragma once

#include <cstddef>

namespace common {

// The longest callsign a BBS gives: six characters, "-" and a two-digit suffix.
constexpr std::size_t MAX_BBS_CALLSIGN_CHARACTERS = 9;

// Letters and digits with at most one "-" between two of them, at most nine characters:
// nothing that could lead a file name out of its directory.
bool is_bbs_callsign(const char* callsign);

}  // namespace common
