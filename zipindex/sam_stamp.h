// The version stamp of the SAM release that the zip index is built from: the first line
// of samdb1.dat, copied to the head of TROQZIP.DAT so that the lookup server can refuse
// an index of another release. Its format is in common/version_stamp.h.
#pragma once

#include <string>

#include "common/version_stamp.h"

namespace zipindex {

// The path buffer of samdb1.dat is 80 bytes and "\samdb1.dat" takes 11 of them with
// the terminator.
constexpr std::size_t SAM_DIRECTORY_MAX_LENGTH = 68;

struct VersionStamp {
  char text[common::VERSION_STAMP_BUFFER] = {};  // at most 19 bytes, line end kept
};

// Reads the first line of <sam_directory>\samdb1.dat in binary mode (at most 19 bytes,
// up to and including a line feed) and prints "\nVersion date is %s\n\n". A directory
// longer than 68 characters ends the run with exit code 1 before anything is opened;
// a samdb1.dat that cannot be opened ends it with "Error opening SAM data file %s for
// validation.\n" and exit code 0.
VersionStamp read_version_stamp(const std::string& sam_directory);

}  // namespace zipindex
