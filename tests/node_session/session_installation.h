// A scratch installation of brevix-session: brevix linked into pg/ beside a BREVIX.CFG
// whose first line names the session's INIT.SRV, the suite's message files, a small
// callbook with its zip index, white pages indexed by tavold, and a session.conf.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace node_session_test {

class SessionInstallation {
 public:
  SessionInstallation();

  // Rewrites session.conf: the installation's lines, then extra_lines.
  void settings(const std::vector<std::string>& extra_lines) const;

  // brevix-session with the arguments given after --config, fed input on a pipe, as
  // URONode's ExtCmd with flag 1 and ax25d start it.
  test_support::ProgramResult run(const std::vector<std::string>& arguments, const std::string& input) const;

  // The run that run() makes, for a test that runs it otherwise (under strace).
  test_support::ProgramRun session_run(const std::vector<std::string>& arguments, const std::string& input) const;

  const test_support::ScratchDir& dir() const { return dir_; }

 private:
  test_support::ScratchDir dir_;
  std::string registry_file_;
};

}  // namespace node_session_test
