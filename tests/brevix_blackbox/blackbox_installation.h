// A scratch BBS installation for whole-dialogue runs: brevix linked into the pg folder
// beside a BREVIX.CFG naming the English and French message files of the suite, the
// sample INIT.SRV, an INF.SYS of two users, a small callbook in C:\SAM with the zip
// index korvel builds there, and white pages indexed by tavold.
#pragma once

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace blackbox_test {

// Record 0 of INF.SYS: N0CALL, language 0, Pat. Record 1: VE2XYZ, language 1, Jacques.
class BlackboxInstallation {
 public:
  BlackboxInstallation();
  // pgrun holding a session with pg/brevix for the user, fed the lines given, under a
  // clock fixed at 2026-12-20 when faketime is installed.
  test_support::ProgramResult session(const std::string& callsign, const std::string& record,
                                      const std::string& lines) const;
  // Copies the suite's message files into the installation and runs every later
  // session with the copies; returns the directory holding them.
  std::string own_message_files();

 private:
  test_support::ScratchDir dir_;
  std::string registry_file_;
  std::string message_directory_;
};

// The text of a transcript kept in this folder.
std::string expected_transcript(const std::string& file_name);

}  // namespace blackbox_test
