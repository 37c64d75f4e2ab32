// One run of a PG program as a child process, its output read through a pipe.
#include "tools/pg-session/pg_program.h"

#include <unistd.h>

#include <cerrno>

#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/dos_path.h"

namespace pg_session {

ProgramPlace place_of(const std::string& program) {
  std::string absolute = platform::program_path_as_dos(program);
  std::size_t slash = absolute.rfind('/');
  return {absolute.substr(0, slash == 0 ? 1 : slash), "./" + absolute.substr(slash + 1)};
}

int run_program_once(const ProgramPlace& place, const std::vector<std::string>& arguments,
                     const std::string& bbs_directory, const OutputSink& output) {
  platform::ChildCommand command;
  command.argv = arguments;
  command.working_directory = place.directory;
  if (!bbs_directory.empty()) command.environment = platform::environment_with({{"DOS_DRIVE_C", bbs_directory}});
  command.input = platform::ChildStream::null;
  command.output = platform::ChildStream::pipe;
  // A host that outlives a vanished user ignores SIGPIPE; the program gets the default.
  command.default_sigpipe = true;
  platform::console_flush();
  platform::ChildProcess program;
  const int failed = program.start(command);
  // No process could be made at all, or the program could not be run.
  if (failed == EAGAIN || failed == ENOMEM) return -1;
  if (failed != 0) return EXIT_NOT_STARTED;
  char buffer[4096];
  while (true) {
    ssize_t n = read(program.output_fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  program.close_output();
  return program.wait();
}

}  // namespace pg_session
