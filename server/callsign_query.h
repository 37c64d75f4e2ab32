// The callsign query: the first word of a line at the callsign prompt, checked for the
// form of a callsign and looked up in the callbook.
#pragma once

#include "server/release_stamp.h"

namespace server {

// When the line starts (after blanks) with a word of 4 to 6 letters and digits holding
// exactly one digit after its first character, writes it upper-cased into output
// (7 bytes) and returns 1; otherwise leaves output empty and returns 0.
int cut_callsign(const char* line, char* output);

// Looks the callsign up and shows the station in full (1), or prints block 20 (0). A
// line that is no callsign makes no request.
int query_callsign(ReleaseStamp& release_stamp, const char* line);

}  // namespace server
