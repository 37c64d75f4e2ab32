// The session's own user file: INF.SYS in the layout the lookup server reads, one
// record for every callsign that has connected, added on its first connect. Node
// software keeps no such file, so brevix-session keeps it for brevix. It holds at most
// a set number of users: when it is full, the record of the user seen least recently
// goes to the newcomer. Each login writes one record in place, so its cost does not
// grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace session {

// The record number brevix is given for a callsign the file cannot hold (a base
// callsign of more than six characters): no file reaches it, so brevix reads no
// record and shows no name, as for a BBS user without one.
constexpr const char* NO_RECORD = "2147483647";

// Where the session keeps, in bytes of the record that brevix does not read, when the
// user was last seen: seconds since the Unix epoch, 32 bits, little-endian.
constexpr std::size_t USER_LAST_SEEN_OFFSET = 356;

struct NewUser {
  std::string first_name;  // from the callbook's record, empty when it has none
  std::int8_t language = 0;
};

struct UserLogin {
  std::string record;          // the record number as text; "" when the file failed
  std::string displaced_user;  // the base callsign whose record went to this user, or ""
};

// Finds base_callsign (upper case, no SSID) in the INF.SYS at path and marks it seen at
// now; a callsign it lacks gets a record made by new_user(): a new one at the end while
// the file holds fewer than max_users, otherwise the record of the user seen least
// recently. The caller holds the session lock.
UserLogin log_user_in(const std::string& path, const std::string& base_callsign, std::int64_t now,
                      std::size_t max_users, const std::function<NewUser(const std::string& base_callsign)>& new_user);

}  // namespace session
