// The HamQTH-style answers of /xml.php: a session for a login, a station's <search>
// for a session's lookup, and <session><error> for what fails.
#pragma once

#include <string>

#include "lookupd/answer.h"
#include "lookupd/station_view.h"

namespace lookupd {

Answer hamqth_session(const std::string& session_id);
Answer hamqth_search(const StationView& station);
// error: "Callsign not found", "Session does not exist or expired", ...
Answer hamqth_error(int status, const std::string& error);

}  // namespace lookupd
