// A program's own words when memory runs out, also where the C++ run-time could not
// even make the exception that would carry the failure: a reserve of memory is set
// aside at the start and released at the first failed allocation, so that the failure
// can still be reported, and an abort of the run-time for want of memory ends the run
// with the program's words in its place.
#pragma once

namespace platform {

// Sets up, for the rest of the run: the reserve; and, should an allocation fail where
// no exception can be made for it, text on standard output and exit_code instead of
// "terminate called ..." and an abort. text must live for the whole run.
void keep_memory_for_reports(const char* text, int exit_code);

// Ends the run with the words and exit code that keep_memory_for_reports was given:
// for the catch of std::bad_alloc at the top of the program.
[[noreturn]] void end_run_out_of_memory();

}  // namespace platform
