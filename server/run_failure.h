// The failure reports that end a run of the server with exit code 0.
#pragma once

#include <cstdint>

namespace server {

// "%s " with the file name, message blocks 19 and 17, exit code 0.
[[noreturn]] void report_cannot_open(const char* file_name);

// The callbook interface failed: "%d " with the status (-1 for a failed presence
// test), blocks 27 and 17, then "SAMAPI not loaded\n" when a second presence test
// fails; exit code 0.
[[noreturn]] void report_samapi_failure(int status);

// Presence test before a request; a failed test ends the run through
// report_samapi_failure(-1).
void require_samapi();

}  // namespace server
