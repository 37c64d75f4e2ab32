// The line service's answer: a station as a few lines of text for a node user's
// terminal, CR LF at each end.
#pragma once

#include <string>

#include "lookupd/station_view.h"

namespace lookupd {

std::string station_lines(const StationView& station);

}  // namespace lookupd
