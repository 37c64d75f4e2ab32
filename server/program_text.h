// The fixed lines the server prints without the message file.
#pragma once

namespace server {

constexpr const char* PROGRAM_VERSION = "1.10";

// "BREVIX.EXE Version 1.10" and the maker's notice, ending in a newline, followed by
// the two credit lines.
void print_banner_and_credits();

}  // namespace server
