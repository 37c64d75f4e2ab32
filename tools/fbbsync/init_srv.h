// The INIT.SRV that the lookup server reads, made from the Linux BBS's settings: its
// counted lines 4, 5, 11 and 12 are the QTH, the adapter's system directory, the
// sysop's first name and the sysop's callsign.
#pragma once

#include <string>
#include <vector>

#include "common/init_srv_format.h"
#include "tools/fbbsync/fbb_conf.h"

namespace fbbsync {

// system_directory ends with a slash; heading is the comment line that opens the file,
// saying where it comes from. Values that INIT.SRV cannot hold as they are are changed
// and described in notes, as encode_init_srv does.
std::string make_init_srv(const FbbSettings& settings, const std::string& system_directory, const std::string& heading,
                          std::vector<std::string>& notes);

// The heading of the INIT.SRV that fbbsync writes.
constexpr const char* FBBSYNC_INIT_SRV_HEADING =
    "# Written by fbbsync from the BBS's fbb.conf; rewritten when fbb.conf changes.";

}  // namespace fbbsync
