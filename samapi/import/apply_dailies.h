// Daily files applied to a release as one step of the pipeline: samapi update and
// samapi refresh both call it. A daily's licences replace every earlier row of the same
// USI (the dailies have no delete rows: a licence that is no longer active comes with its
// new status). A daily is dated by the newest last_action_date of its HD rows; one older
// than the release, or of a date already applied, is refused, and nothing changes.
//
// The new release's callbook is the weekly's (the same file, linked) with a layer of what
// the dailies changed, so a daily writes little more than its own stations and the date
// files; it is written whole instead when asked, when the release before was made by a
// version that kept no details, or when the layer would hold more than an eighth of the
// weekly's records (dailies applied for weeks with no weekly between).
#pragma once

#include <string>
#include <vector>

namespace samapi::import {

struct DailiesRequest {
  std::string directory;             // the release the dailies apply to
  std::string stage;                 // where the new release is built; empty: in place of directory
  std::string release;               // the new stamp; empty for the one the dailies give
  std::vector<std::string> dailies;  // l_am_XXX.zip files, in the order to apply them
  bool whole = false;                // the callbook written whole, not as a layer over the weekly's
};

// Builds the release with the dailies applied and swaps it in, its report printed on
// standard output (a run that changes nothing says so and builds nothing); false with the
// reason, the release then as it was.
bool apply_dailies(const DailiesRequest& request, std::string& reason);

}  // namespace samapi::import
