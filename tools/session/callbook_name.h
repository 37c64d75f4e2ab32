// The first name the callbook holds for a callsign, for the user record of a new user.
#pragma once

#include <string>

namespace session {

// The first name of base_callsign's callbook record as a greeting writes it ("JOHN"
// becomes "John"); "" when the callbook is not loaded or has no such station.
std::string callbook_first_name(const std::string& base_callsign);

}  // namespace session
