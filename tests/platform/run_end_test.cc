// Tests of the end of a run: the exit code after flushed output, and the test handler.
#include "platform/run_end.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/console.h"

namespace {

struct RunEnded {
  int exit_code;
};

void throw_run_ended(int exit_code) { throw RunEnded{exit_code}; }

void return_from_handler(int) {}

TEST(EndRun, HandlerTakesThePlaceOfTheExit) {
  platform::set_run_end_handler(throw_run_ended);
  try {
    platform::end_run(2);
    ADD_FAILURE() << "end_run returned";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.exit_code, 2);
  }
  platform::set_run_end_handler(nullptr);
}

// What main's work does, and how the run ends: with the code it returned, or with the
// program's name, what went wrong and the code for a failure.
TEST(RunMain, EndsWithTheWorksCodeOrTheFailuresMessage) {
  const struct {
    const char* name;
    int (*work)(int, char**);
    int exit_code;
    const char* errors;
  } cases[] = {
      {"returns", [](int argc, char**) { return argc + 4; }, 5, ""},
      {"out of memory", [](int, char**) -> int { throw std::bad_alloc(); }, 3, "tool: out of memory\n"},
      {"exception", [](int, char**) -> int { throw std::runtime_error("disk on fire"); }, 3, "tool: disk on fire\n"},
      {"anything else", [](int, char**) -> int { throw 42; }, 3, "tool: unexpected failure\n"},
  };
  char name[] = "tool";
  char* argv[] = {name, nullptr};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::set_run_end_handler(throw_run_ended);
    platform::ConsoleCapture capture;
    try {
      platform::run_main(1, argv, c.work, "tool", 3);
      ADD_FAILURE() << "run_main returned";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.exit_code, c.exit_code);
    }
    EXPECT_EQ(capture.errors(), c.errors);
    platform::set_run_end_handler(nullptr);
  }
}

TEST(EndRunDeathTest, HandlerThatReturnsAborts) {
  EXPECT_DEATH(
      {
        platform::set_run_end_handler(return_from_handler);
        platform::end_run(1);
      },
      "");
}

TEST(EndRun, FlushesOutputAndExitsWithTheCode) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::fflush(stdout);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    platform::set_run_end_handler(nullptr);
    platform::console_write("buffered until the end\n");
    platform::end_run(7);
  }
  close(pipe_fds[1]);
  std::string output;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(output, "buffered until the end\n");
}

}  // namespace
