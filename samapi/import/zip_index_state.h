// Whether a release's TROQZIP.DAT belongs to it, judged as the lookup server judges
// it: the index's first line must be the release's version stamp.
#pragma once

#include <optional>
#include <string>

namespace samapi::import {

// "zip index current", "zip index of another release" or "no zip index"; stamp is the
// first line of the release's samdb1.dat as read_stamp_line gives it.
const char* zip_index_state(const std::string& directory, const std::optional<std::string>& stamp);

bool zip_index_current(const std::string& directory);

}  // namespace samapi::import
