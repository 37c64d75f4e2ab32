// Runs a built program as a black box: arguments, working directory, environment and
// standard input in; standard output, standard error and the exit code out.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace test_support {

struct ProgramRun {
  std::vector<std::string> argv;  // argv[0] is the program to run (a path)
  std::string working_directory;  // empty: the test's own
  // Variables to set (a value) or remove (nullopt) on top of the test's environment.
  std::map<std::string, std::optional<std::string>> environment;
  std::string standard_input;
  int timeout_seconds = 60;  // stretched by test_time_scale()
};

struct ProgramResult {
  int exit_code = -1;  // -1 when killed by a signal or the timeout
  std::string output;
  std::string errors;
};

ProgramResult run_program(const ProgramRun& run);

// The command that starts run's program with its arguments, directory and environment,
// and SIGPIPE at its default as under the BBS; its streams are the caller's to wire.
// For a test that starts a program and kills it or waits for it itself.
platform::ChildCommand child_command(const ProgramRun& run);

// How many times longer than natively the tests' programs may take: more than 1 where
// they run under an emulator (the SUITE_TEST_TIME_SCALE compile definition).
int test_time_scale();

// Whether a program of the suite starts at all under `ulimit -v kib`. Under qemu-user it
// may not: the limit counts the emulator's own 128 MiB translation buffer and, for a
// 32-bit guest, the 4 GiB of address space it reserves for the guest as it starts.
bool starts_under_address_limit(const std::string& program, long kib);

// Whether libfaketime is installed and reaches the suite's programs (checked once with
// clock_probe): Debian 12's armhf library lacks the 64-bit time calls they make.
bool clock_can_be_faked();

// Starts run's program with its clock at `when` where clock_can_be_faked(), and returns
// whether it does: "YYYY-MM-DD HH:MM:SS" running on from there, or "+91d" from now. The
// library is preloaded directly: the faketime wrapper's semaphore, laid out for the
// host's word size, is one a 32-bit program (armhf under qemu) waits on forever.
bool fake_clock(ProgramRun& run, const std::string& when);

// Path of a program built into build/bin, from the SUITE_BIN_DIR compile definition.
std::string built_program(const std::string& name);

}  // namespace test_support
