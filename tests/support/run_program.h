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
  int timeout_seconds = 60;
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

// Path of a program built into build/bin, from the SUITE_BIN_DIR compile definition.
std::string built_program(const std::string& name);

}  // namespace test_support
