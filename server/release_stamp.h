// The stamp of the SAM release a run reads (the first line of samdb1.dat), against which
// the date files and the zip index are checked: they are used only when they carry the
// same line.
#pragma once

#include "common/version_stamp.h"

namespace server {

// Read from samdb1.dat at the first check and kept for the rest of the run, so every
// file of one turn is held to the same release.
class ReleaseStamp {
 public:
  // 1 when line equals the stamp of samdb1.dat. When the stamp is not yet known and
  // samdb1.dat cannot be opened, the run ends with the cannot-open report.
  int matches(const char* line);

 private:
  char stamp_[common::VERSION_STAMP_BUFFER + 1] = {};
};

}  // namespace server
