// Daily files applied to a release as one step of the pipeline: samapi update and
// samapi refresh both call it. A daily's licences replace every earlier row of the same
// USI (the dailies have no delete rows: a licence that is no longer active comes with its
// new status). A daily is dated by the newest last_action_date of its HD rows; one older
// than the release, or of a date already applied, is refused, and nothing changes.
#pragma once

#include <string>
#include <vector>

namespace samapi::import {

struct DailiesRequest {
  std::string directory;             // the release the dailies apply to
  std::string stage;                 // where the new release is built; empty: in place of directory
  std::string release;               // the new stamp; empty for the one the dailies give
  std::vector<std::string> dailies;  // l_am_XXX.zip files, in the order to apply them
};

// Builds the release with the dailies applied and swaps it in, its report printed on
// standard output (a run that changes nothing says so and builds nothing); false with the
// reason, the release then as it was.
bool apply_dailies(const DailiesRequest& request, std::string& reason);

}  // namespace samapi::import
