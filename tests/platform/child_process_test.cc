// Children started through the platform seam: their streams, directory, environment,
// exit codes, and the programs that cannot be started.
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

// Runs mostly short /bin/sh scripts through ChildProcess and checks what comes back through pipes,
// named files and wait(). read_all drains a pipe to its end, shell builds the command that a test
// then adjusts, and spawn_reports_start_failures decides whether the checks of failed starts can
// run. Tests that read a pipe do so before wait(), and a child that reads its input to the end
// needs close_input() first. The last test covers the variable list that environment_with builds.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Whether posix_spawn tells the parent that the child could not start. Under qemu-user
// it does not: glibc's clone(CLONE_VM | CLONE_VFORK) becomes a plain fork there (strace -f
// shows clone(flags=SIGCHLD)), so the errno the child leaves in shared memory never
// reaches the parent, posix_spawn returns 0 and the child exits 127.
bool spawn_reports_start_failures() {
  char missing[] = "/nonexistent/program";
  char* argv[] = {missing, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, missing, nullptr, nullptr, argv, environ) != 0) return true;
  // Only a return of 0 leaves a child to reap; without this wait it would stay a zombie of the
  // test process.
  waitpid(pid, nullptr, 0);
  return false;
}

constexpr const char* EMULATED_SPAWN =
    "posix_spawn reports no failure of the child's start here (qemu-user runs glibc's vfork clone as a fork)";

// Pipes the output alone; a test that needs the input or the errors stream sets it on the returned
// command before the start.
platform::ChildCommand shell(const std::string& script) {
  platform::ChildCommand command;
  command.argv = {"/bin/sh", "-c", script};
  command.output = platform::ChildStream::pipe;
  return command;
}

TEST(ChildProcess, StreamsDirectoryEnvironmentAndExitCode) {
  test_support::ScratchDir scratch;
  scratch.write("here.txt", "");
  // The input is written and the errors are compared only where the child has a pipe for them, so
  // the empty strings in the other rows are not checked.
  struct Case {
    const char* name;
    platform::ChildCommand command;
    std::string input;
    std::string output;
    std::string errors;
    int exit_code;
  };
  // A successful ls would end with 0, so the 3 can only be the script's own exit code.
  platform::ChildCommand in_directory = shell("ls; exit 3");
  in_directory.working_directory = scratch.path();
  platform::ChildCommand own_environment = shell("echo \"$ONLY|$HOME\"");
  // The list replaces the inherited environment instead of adding to it: HOME is not in it, so
  // $HOME expands to nothing and the script prints "this|".
  own_environment.environment = std::vector<std::string>{"ONLY=this"};
  platform::ChildCommand piped = shell("cat; echo oops >&2");
  piped.input = piped.errors = platform::ChildStream::pipe;
  // The null device gives end of file at once, so wc counts 0 bytes.
  platform::ChildCommand from_null = shell("wc -c; echo gone >&2");
  from_null.input = from_null.errors = platform::ChildStream::null;
  Case cases[] = {
      {"working directory", in_directory, "", "here.txt\n", "", 3},
      {"whole environment", own_environment, "", "this|\n", "", 0},
      {"three pipes", piped, "line one\nline two\n", "line one\nline two\n", "oops\n", 0},
      {"null device", from_null, "", "0\n", "", 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ChildProcess child;
    ASSERT_EQ(child.start(c.command), 0);
    if (child.input_fd() >= 0) {
      // The 18 bytes of the piped case fit in the pipe's buffer, so writing them all before
      // reading anything cannot block.
      ASSERT_EQ(write(child.input_fd(), c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
      // cat ends only at the end of its input; with this end still open the read below would wait
      // for ever.
      child.close_input();
    }
    EXPECT_EQ(read_all(child.output_fd()), c.output);
    if (child.errors_fd() >= 0) {
      EXPECT_EQ(read_all(child.errors_fd()), c.errors);
    }
    // The pipes are drained first because a child blocked on a full pipe would never exit.
    EXPECT_EQ(child.wait(), c.exit_code);
    EXPECT_GT(child.peak_resident_kib(), 0);
  }
}

TEST(ChildProcess, ProgramsThatCannotStartAreRefusedAtTheStart) {
  if (!spawn_reports_start_failures()) GTEST_SKIP() << EMULATED_SPAWN;
  test_support::ScratchDir scratch;
  scratch.write("not-executable", "#!/bin/sh\nexit 0\n");
  for (const std::string& path : {scratch.at("missing"), scratch.at("not-executable")}) {
    SCOPED_TRACE(path);
    platform::ChildCommand command;
    command.argv = {path};
    command.output = platform::ChildStream::pipe;
    platform::ChildProcess child;
    EXPECT_NE(child.start(command), 0);
    EXPECT_EQ(child.output_fd(), -1);
    // With no child started there is no exit code, and wait() gives -1 at once, the same value as
    // for a child ended by a signal.
    EXPECT_EQ(child.wait(), -1);
  }
  platform::ChildCommand nowhere = shell("exit 0");
  // The program here is the shell that the other tests start, so ENOENT points to the directory
  // and not to the program.
  nowhere.working_directory = scratch.at("no/such/directory");
  platform::ChildProcess child;
  EXPECT_EQ(child.start(nowhere), ENOENT);
}

TEST(ChildProcess, OutputAndErrorsGoIntoNamedFiles) {
  test_support::ScratchDir scratch;
  // These 31 bytes are more than the 4 the child writes, so a file opened without truncation would
  // keep a tail of the old text.
  scratch.write("out.txt", "an earlier run's longer output\n");
  platform::ChildCommand command = shell("echo out; echo err >&2; exit 5");
  command.output = command.errors = platform::ChildStream::file;
  command.output_file = scratch.at("out.txt");
  command.errors_file = scratch.at("err.txt");
  platform::ChildProcess child;
  ASSERT_EQ(child.start(command), 0);
  EXPECT_EQ(child.output_fd(), -1);
  EXPECT_EQ(child.errors_fd(), -1);
  // The files are complete only once the child has ended, so they are read after this wait.
  EXPECT_EQ(child.wait(), 5);
  EXPECT_EQ(scratch.read("out.txt"), "out\n");
  EXPECT_EQ(scratch.read("err.txt"), "err\n");

  // A file that cannot be opened is the start's failure, not a child writing nowhere.
  if (!spawn_reports_start_failures()) GTEST_SKIP() << EMULATED_SPAWN;
  command.output_file = scratch.at("no/such/out.txt");
  platform::ChildProcess unstarted;
  EXPECT_EQ(unstarted.start(command), ENOENT);
  EXPECT_EQ(unstarted.wait(), -1);
}

TEST(ChildProcess, ASignalEndIsMinusOneAndSigpipeCanBeReset) {
  platform::ChildProcess killed;
  // exec puts sleep in the shell's place, so the kill reaches the sleeping process itself and
  // leaves no orphan running.
  platform::ChildCommand sleeper = shell("exec sleep 30");
  ASSERT_EQ(killed.start(sleeper), 0);
  killed.kill_now();
  EXPECT_EQ(killed.wait(), -1);

  // A parent that ignores SIGPIPE hands that on unless the child asks for the default.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  // The disposition belongs to the whole process; the previous one is kept so that it can be put
  // back for the tests that follow.
  sigaction(SIGPIPE, &ignore, &previous);
  for (bool reset : {false, true}) {
    // exec turns the shell into awk, which prints its own mask of ignored signals as a hexadecimal
    // number.
    platform::ChildCommand command = shell("exec awk '/^SigIgn/ {print $2}' /proc/self/status");
    command.default_sigpipe = reset;
    platform::ChildProcess child;
    ASSERT_EQ(child.start(command), 0);
    // The mask has 64 bits; unsigned long has 32 on armhf.
    const unsigned long long ignored = std::strtoull(read_all(child.output_fd()).c_str(), nullptr, 16);
    // Signal n is bit n - 1 of the mask. SIGPIPE is 13 on Linux, so a mask of 1000 hexadecimal,
    // shifted right by 12, gives 1.
    EXPECT_EQ((ignored >> (SIGPIPE - 1)) & 1u, reset ? 0u : 1u) << "reset " << reset;
    child.wait();
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(ChildProcess, WritingToAChildThatIsGoneFailsWithoutSigpipe) {
  platform::ChildCommand command = shell("exit 4");
  command.input = platform::ChildStream::pipe;
  platform::ChildProcess child;
  ASSERT_EQ(child.start(command), 0);
  // Waiting first makes sure that the child's reading end is closed before the write; otherwise
  // the write could still succeed.
  EXPECT_EQ(child.wait(), 4);
  // Without the guard the default SIGPIPE would end this test's process here.
  EXPECT_EQ(child.write_input("late", 4), -1);
  EXPECT_EQ(errno, EPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was only blocked during the write would still be pending here and would strike
  // once unblocked.
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(ChildEnvironment, ChangesApplyInPlaceAndNewOnesFollow) {
  setenv("CHILD_TEST_KEPT", "1", 1);
  setenv("CHILD_TEST_CHANGED", "old", 1);
  setenv("CHILD_TEST_REMOVED", "x", 1);
  const std::vector<std::string> environment = platform::environment_with(
      {{"CHILD_TEST_CHANGED", "new"}, {"CHILD_TEST_REMOVED", std::nullopt}, {"CHILD_TEST_ADDED", "a=b"}});
  std::vector<std::string> ours;
  for (const std::string& variable : environment) {
    // The list also carries the process's other variables; the prefix picks out this test's own
    // and keeps their order.
    if (variable.rfind("CHILD_TEST_", 0) == 0) ours.push_back(variable);
  }
  // The changed variable keeps its second place, the removed one is gone and the added one comes
  // last. Its value "a=b" keeps its own equals sign.
  EXPECT_EQ(ours, (std::vector<std::string>{"CHILD_TEST_KEPT=1", "CHILD_TEST_CHANGED=new", "CHILD_TEST_ADDED=a=b"}));
  unsetenv("CHILD_TEST_KEPT");
  unsetenv("CHILD_TEST_CHANGED");
  unsetenv("CHILD_TEST_REMOVED");
}

}  // namespace
