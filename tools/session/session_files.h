// The files the session sets up for brevix before its first turn, under one lock so
// that sessions starting together neither lose a new user's record nor see half of
// one: the INIT.SRV written from the settings, the wp link to the white pages, and the
// user's INF.SYS record.
#pragma once

#include <string>

#include "tools/session/session_settings.h"

namespace session {

// Brings the session's files up to date for callsign (upper case, SSID allowed) and
// returns the record number brevix is to be given; "" when the session cannot go on
// (the reason logged).
std::string prepare_session_files(const SessionSettings& settings, const std::string& callsign);

}  // namespace session
