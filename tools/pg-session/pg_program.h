// Starting a PG program as the Linux BBS starts it: in its own directory under the
// name "./name", standard input /dev/null, its standard output handed back as it comes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pg_session {

struct ProgramPlace {
  std::string directory;  // the program's directory, where it runs
  std::string name;       // "./name", as the BBS starts it
};

// Where program runs and the name it is started by; program is made absolute as DOS
// gave a program its path.
ProgramPlace place_of(const std::string& program);

using OutputSink = std::function<void(std::string_view)>;

// The exit status of a program that could not be started.
constexpr int EXIT_NOT_STARTED = 127;

// Runs the program once as a child process in its directory, arguments[0] being
// place.name (the user's words go straight into its argument vector, never through a
// shell), with DOS_DRIVE_C set to bbs_directory when that is not empty. Every piece of its output goes to output.
// Returns its exit code, EXIT_NOT_STARTED when it could not be run, or -1 when no process could be made or it was ended
// by a signal.
int run_program_once(const ProgramPlace& place, const std::vector<std::string>& arguments,
                     const std::string& bbs_directory, const OutputSink& output);

}  // namespace pg_session
