// The session itself: brevix run once per user line, as the BBS runs it, until it sends
// the user back to the node, asks for a disconnect, fails, or the user goes quiet.
#pragma once

#include <string>

#include "tools/session/session_settings.h"
#include "tools/session/user_connection.h"

namespace session {

// brevix-session's exit codes.
constexpr int EXIT_BACK_TO_NODE = 0;  // also when the user went away or the time ran out
constexpr int EXIT_FAILED = 1;        // no session: no callsign, no files, or brevix failed
constexpr int EXIT_DISCONNECT = 2;    // brevix asked for the user to be disconnected

// What the user is told when the session cannot go on for a fault of the installation.
constexpr const char* OUT_OF_ORDER_TEXT = "\nThe callbook is out of order just now; please tell the sysop.\n";

// Holds the session of callsign (with its SSID) whose INF.SYS record is record.
int hold_session(const SessionSettings& settings, UserConnection& connection, const std::string& callsign,
                 const std::string& record);

}  // namespace session
