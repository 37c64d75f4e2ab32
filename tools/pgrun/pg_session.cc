// Running the PG program with fork and execv: the user's words go straight into its
// argument vector and never through a shell.
#include "tools/pgrun/pg_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "tools/pgrun/pg_words.h"

namespace pgrun {

namespace {

// What the BBS does after the program's exit code.
constexpr int EXIT_BACK_TO_BBS = 0;
constexpr int EXIT_CALL_AGAIN = 1;
constexpr int EXIT_DISCONNECT = 2;
constexpr int EXIT_RUN_COMMAND = 3;
constexpr int EXIT_RUN_COMMAND_AND_CALL_AGAIN = 4;
constexpr int EXIT_SAME_LEVEL = 5;

struct ProgramPlace {
  std::string directory;  // the program's directory, where it runs
  std::string name;       // "./name", as the BBS starts it
};

ProgramPlace place_of(const std::string& program) {
  std::string absolute = platform::program_path_as_dos(program);
  std::size_t slash = absolute.rfind('/');
  return {absolute.substr(0, slash == 0 ? 1 : slash), "./" + absolute.substr(slash + 1)};
}

// Child side: never returns. Only async-signal-safe calls until execv.
[[noreturn]] void exec_program(const ProgramPlace& place, const std::vector<std::string>& arguments,
                               const std::string& bbs_directory, int output_fd) {
  dup2(output_fd, STDOUT_FILENO);
  close(output_fd);
  int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
  }
  if (chdir(place.directory.c_str()) != 0) _exit(127);
  if (!bbs_directory.empty()) setenv("DOS_DRIVE_C", bbs_directory.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(place.name.c_str(), argv.data());
  _exit(127);
}

// Runs the program once, copying its output to the console; returns its exit code,
// or -1 when it could not be started or ended by a signal. last_byte keeps the last
// byte shown so that a "***" line can start on a line of its own.
int run_once(const ProgramPlace& place, const std::vector<std::string>& arguments, const std::string& bbs_directory,
             char& last_byte) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  platform::console_flush();
  pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return -1;
  }
  if (pid == 0) {
    close(pipe_fds[0]);
    exec_program(place, arguments, bbs_directory, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  while (true) {
    ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    platform::console_write(std::string_view(buffer, static_cast<std::size_t>(n)));
    last_byte = buffer[n - 1];
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void say(char& last_byte, const char* text) {
  if (last_byte != '\n') platform::console_write("\n");
  platform::console_write(text);
  last_byte = '\n';
}

std::string without_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

int run_pg_session(const PgOptions& options, std::istream& input) {
  ProgramPlace place = place_of(options.program);
  std::string bbs_directory =
      options.bbs_directory.empty() ? std::string() : platform::program_path_as_dos(options.bbs_directory);
  int level = 0;
  char last_byte = '\n';
  std::string line;
  while (std::getline(input, line)) {
    if (options.echo_input) {
      platform::console_write(without_line_end(line) + "\n");
      last_byte = '\n';
    }
    std::vector<std::string> arguments = {place.name, options.callsign, std::to_string(level), options.flags,
                                          options.record};
    for (std::string& word : split_bbs_words(without_line_end(line), options.carriage_return && level > 0)) {
      arguments.push_back(std::move(word));
    }
    int code = run_once(place, arguments, bbs_directory, last_byte);
    switch (code) {
      case EXIT_CALL_AGAIN: ++level; continue;
      case EXIT_SAME_LEVEL: continue;
      case EXIT_RUN_COMMAND_AND_CALL_AGAIN:
        say(last_byte, "*** exit code 4: the BBS would run that output as a command; staying\n");
        ++level;
        continue;
      case EXIT_BACK_TO_BBS: say(last_byte, "*** back to the BBS\n"); return 0;
      case EXIT_RUN_COMMAND:
        say(last_byte, "*** exit code 3: the BBS would run that output as a command\n*** back to the BBS\n");
        return 0;
      case EXIT_DISCONNECT: say(last_byte, "*** disconnected\n"); return 0;
      case 127: say(last_byte, "*** the program could not be run\n"); return 1;
      case -1: say(last_byte, "*** the program ended abnormally\n"); return 1;
      default:
        say(last_byte, ("*** the program ended with exit code " + std::to_string(code) + "\n").c_str());
        return 1;
    }
  }
  say(last_byte, "*** end of input\n");
  return 0;
}

}  // namespace pgrun
