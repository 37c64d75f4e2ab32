// A whole brevix process from its command line: the run, its exit code, and a failure
// of the run itself ended as every other failure report is, back to the BBS. Shared by
// brevix and the PG entry, which holds the turn in its own process.
#pragma once

namespace server {

[[noreturn]] void run_brevix_process(int argc, const char* const* argv);

}  // namespace server
