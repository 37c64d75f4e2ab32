// Our own JSON answers, /api/v1/call/CALL and /api/v1/search: every field the release
// holds for a station, and which release answered.
#pragma once

#include <string>
#include <vector>

#include "lookupd/answer.h"
#include "lookupd/station_view.h"

namespace lookupd {

Answer api_station(const StationView& station, const std::string& release);
Answer api_search(const std::vector<StationView>& stations, bool more, std::size_t offset, const std::string& release);
// {"error": text}; for a callsign not found also the callsign asked for.
Answer api_error(int status, const std::string& error, const std::string& callsign = "");

}  // namespace lookupd
