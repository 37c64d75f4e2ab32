// The session's own user file: INF.SYS in the layout the lookup server reads, one
// record for every callsign that has connected, added on its first connect. Node
// software keeps no such file, so brevix-session keeps it for brevix.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace session {

// The record number brevix is given for a callsign the file cannot hold (a base
// callsign of more than six characters): no file reaches it, so brevix reads no
// record and shows no name, as for a BBS user without one.
constexpr const char* NO_RECORD = "2147483647";

struct NewUser {
  std::string first_name;  // from the callbook's record, empty when it has none
  std::int8_t language = 0;
};

// The record number, as text, of base_callsign (upper case, no SSID) in the INF.SYS at
// path, adding a record made by new_user() when there is none. The caller holds the
// session lock. Returns "" when the file cannot be read or written.
std::string find_or_add_user(const std::string& path, const std::string& base_callsign,
                             const std::function<NewUser(const std::string& base_callsign)>& new_user);

}  // namespace session
