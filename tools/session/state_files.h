// The dialogue state files brevix leaves in the directory that BREVIX.CFG names, one
// for each callsign and SSID that has used the callbook. The session keeps its own
// index of them, STATE.SYS beside INF.SYS, with when each was last used, so that anonymous
// users cannot fill the disk with them and a login finds what to remove without a walk
// over the directory: those of a user whose record went to another, those not used for
// a long time, and beyond a number of files the least recently used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace session {

// The state file prefix (BREVIX.CFG's second value line) of the brevix started as
// brevix_path, which finds its BREVIX.CFG beside that path; "" when it cannot be read.
std::string state_file_prefix(const std::string& brevix_path);

struct StateFileLimits {
  std::size_t most_files = 0;     // MAX_STATE_FILES
  std::int64_t stale_before = 0;  // files unused since before this go (seconds since the epoch)
};

// Notes in the index at index_path that the state file of callsign (as the session
// gives it to brevix, with its SSID) is used at now, and removes, from the files of
// the prefix that read_prefix gives (asked only when a file must be found, made or
// removed), those of every SSID of displaced_user (a base callsign, "" for none),
// those unused since limits.stale_before, and the least recently used beyond
// limits.most_files. A callsign new to the index gets its state file made, as brevix
// would make it. A new index first takes the state files already there, by their last
// change. The caller holds the session lock.
void keep_state_files(const std::string& index_path, const std::function<std::string()>& read_prefix,
                      const std::string& callsign, const std::string& displaced_user, std::int64_t now,
                      const StateFileLimits& limits);

}  // namespace session
