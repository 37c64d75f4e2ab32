// A scratch BBS installation for the spine tests: the program linked into a pg
// folder, BREVIX.CFG, an INIT.SRV, an INF.SYS and two small message files whose
// blocks and label lines name their own numbers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace spine_test {

// Block n reads "[<tag>n]", label line n "<tag>n"; block 2 also shows the five
// placeholders.
std::string test_message_file(const std::string& tag);

// BREVIX.CFG with the given four value lines and the two message files.
std::string test_config(const std::string& state_prefix = "C:\\STATE\\");

class SpineTree {
 public:
  SpineTree();
  const test_support::ScratchDir& dir() const { return dir_; }
  // DOS_DRIVE_C is the bbs folder; SAMAPI_REGISTRY names a registry that does not exist.
  std::map<std::string, std::optional<std::string>> environment() const;
  // Runs pg/brevix from the pg folder, as the BBS does.
  test_support::ProgramResult run(const std::vector<std::string>& arguments,
                                  std::map<std::string, std::optional<std::string>> extra = {}) const;

 private:
  test_support::ScratchDir dir_;
};

}  // namespace spine_test
