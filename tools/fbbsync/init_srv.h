// The INIT.SRV that the lookup server reads, made from the Linux BBS's settings: its
// counted lines 4, 5, 11 and 12 are the QTH, the adapter's system directory, the
// sysop's first name and the sysop's callsign.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/fbbsync/fbb_conf.h"

namespace fbbsync {

// The lookup server skips lines beginning with "#" and reads a line in pieces of
// INIT_LINE_LIMIT characters and its line feed; a value that would be read otherwise
// would shift every counted line after it.
constexpr std::size_t INIT_LINE_LIMIT = 253;

// system_directory ends with a slash; heading is the comment line that opens the file,
// saying where it comes from. A value beginning with "#" is written with a blank before
// it, one longer than INIT_LINE_LIMIT is cut to it, so that each stays one counted line;
// each such change is described in notes, one entry each.
std::string make_init_srv(const FbbSettings& settings, const std::string& system_directory, const std::string& heading,
                          std::vector<std::string>& notes);

// The heading of the INIT.SRV that fbbsync writes.
constexpr const char* FBBSYNC_INIT_SRV_HEADING =
    "# Written by fbbsync from the BBS's fbb.conf; rewritten when fbb.conf changes.";

}  // namespace fbbsync
