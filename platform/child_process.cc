// The spawn of a child with its standard streams wired, and the wait for its end.
#include "platform/child_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

extern char** environ;

namespace platform {

namespace {

std::vector<char*> pointers_to(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Wires one standard stream of the child; 0, or an error number. For a pipe,
// parent_end receives the parent's end and child_end the end the parent closes after
// the spawn; both are opened close-on-exec, so that no other child started meanwhile
// holds them open. A file is opened by the child, as a shell's redirection would, so a
// file that cannot be written fails the start.
int wire_stream(posix_spawn_file_actions_t& actions, ChildStream stream, int target, const std::string& file,
                int& parent_end, int& child_end) {
  const bool child_reads = target == STDIN_FILENO;
  if (stream == ChildStream::null) {
    return posix_spawn_file_actions_addopen(&actions, target, "/dev/null", child_reads ? O_RDONLY : O_WRONLY, 0);
  }
  if (stream == ChildStream::file) {
    if (child_reads) return EINVAL;
    return posix_spawn_file_actions_addopen(&actions, target, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  }
  if (stream != ChildStream::pipe) return 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  parent_end = child_reads ? fds[1] : fds[0];
  child_end = child_reads ? fds[0] : fds[1];
  return posix_spawn_file_actions_adddup2(&actions, child_end, target);
}

// Resets SIGPIPE to its default in the child; 0, or an error number.
int default_sigpipe(posix_spawnattr_t& attributes) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  const int failed = posix_spawnattr_setsigdefault(&attributes, &signals);
  return failed != 0 ? failed : posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

ChildProcess::~ChildProcess() {
  close_input();
  close_output();
  close_errors();
}

int ChildProcess::start(const ChildCommand& command) {
  const std::vector<char*> argv = pointers_to(command.argv);
  std::vector<char*> envp;
  if (command.environment) envp = pointers_to(*command.environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  int child_ends[3] = {-1, -1, -1};
  int failed = wire_stream(actions, command.input, STDIN_FILENO, {}, input_fd_, child_ends[0]);
  if (failed == 0) {
    failed = wire_stream(actions, command.output, STDOUT_FILENO, command.output_file, output_fd_, child_ends[1]);
  }
  if (failed == 0) {
    failed = wire_stream(actions, command.errors, STDERR_FILENO, command.errors_file, errors_fd_, child_ends[2]);
  }
  if (failed == 0 && !command.working_directory.empty()) {
    failed = posix_spawn_file_actions_addchdir_np(&actions, command.working_directory.c_str());
  }
  if (failed == 0 && command.default_sigpipe) failed = default_sigpipe(attributes);
  if (failed == 0) {
    failed =
        posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), command.environment ? envp.data() : environ);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  for (int& fd : child_ends) close_fd(fd);
  if (failed != 0) {
    pid_ = -1;
    close_input();
    close_output();
    close_errors();
  }
  return failed;
}

void ChildProcess::close_input() { close_fd(input_fd_); }
void ChildProcess::close_output() { close_fd(output_fd_); }
void ChildProcess::close_errors() { close_fd(errors_fd_); }

long ChildProcess::write_input(const char* bytes, std::size_t size) {
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const ssize_t written = write(input_fd_, bytes, size);
  const int write_error = errno;
  if (written < 0 && write_error == EPIPE && !sigismember(&previous, SIGPIPE)) {
    // The signal the failed write raised is pending on this thread; it is taken here so
    // that unblocking does not deliver it.
    const timespec no_wait = {0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = write_error;
  return written;
}

void ChildProcess::kill_now() {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  rusage usage{};
  pid_t waited;
  while ((waited = wait4(pid_, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  peak_resident_kib_ = usage.ru_maxrss;
  if (waited < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
  std::vector<std::string> variables;
  std::vector<bool> applied(changes.size(), false);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool kept = true;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      if (changes[i].first != name) continue;
      kept = false;
      if (!applied[i] && changes[i].second) variables.push_back(changes[i].first + "=" + *changes[i].second);
      applied[i] = true;
    }
    if (kept) variables.emplace_back(text);
  }
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (!applied[i] && changes[i].second) variables.push_back(changes[i].first + "=" + *changes[i].second);
  }
  return variables;
}

}  // namespace platform
