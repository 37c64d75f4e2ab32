// The stamp of the SAM release a run reads (the first line of samdb1.dat), against which
// the date files and the zip index are checked: they are used only when they carry the
// same line.
#pragma once

#include <memory>

#include "common/version_stamp.h"
#include "platform/dos_file.h"

namespace server {

// Read from samdb1.dat at the first check and kept for the rest of the run, so every
// file of one turn is held to the same release.
class ReleaseStamp {
 public:
  // Whether line equals the stamp of samdb1.dat. When the stamp is not yet known and
  // samdb1.dat cannot be opened, the run ends with the cannot-open report.
  bool matches(const char* line);

  // Opens file_name ("\\samdbx.dat") of the SAM directory in binary mode, past its
  // stamp line, when that line matches; nullptr when the file is missing, and when it is
  // of another release, which is reported (path, blocks 24 and 17) while the run goes on
  // without it.
  std::unique_ptr<platform::DosFile> open_file_of_release(const char* file_name);

 private:
  char stamp_[common::VERSION_STAMP_BUFFER + 1] = {};
};

}  // namespace server
