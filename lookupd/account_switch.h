// A brevix-lookupd started as root gives root up for its own account once its sockets
// are bound, before it reads anything a client sends.
#pragma once

#include <string>

namespace lookupd {

// The account the daemon runs as when started as root; the package makes it.
inline constexpr const char* DAEMON_ACCOUNT = "_brevix";

// As root: the groups, group and user of account, in that order, each checked, and
// then a check that root cannot be taken back. Started as anyone else it changes
// nothing. False with a message when the switch could not be made whole.
bool give_up_root(const char* account, std::string& error);

}  // namespace lookupd
