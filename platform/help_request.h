// korvel and tavold take one directory argument. "--help" or "-h" asks for their usage
// only where no file or directory of that name exists, so that their command lines
// keep their one meaning.
#pragma once

namespace platform {

// Writes usage to standard output and ends the run with exit code 0 when the command
// line is only such a request; returns otherwise.
void answer_help_request(int argc, char** argv, const char* usage);

}  // namespace platform
