// The dialogue state files brevix leaves in the directory that BREVIX.CFG names, one
// for each callsign and SSID that has used the callbook: those of a user whose record
// went to another, and those not used for a long time, are removed, so that anonymous
// users cannot fill the disk with them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace session {

// The state file prefix (BREVIX.CFG's second value line) of the brevix started as
// brevix_path, which finds its BREVIX.CFG beside that path; "" when it cannot be read.
std::string state_file_prefix(const std::string& brevix_path);

// Removes, from the files that prefix starts, the state files of every SSID of
// displaced_user (a base callsign, "" for none) and, given stale_before, every state
// file last changed before it (seconds since the Unix epoch).
void remove_state_files(const std::string& prefix, const std::string& displaced_user,
                        std::optional<std::int64_t> stale_before);

}  // namespace session
