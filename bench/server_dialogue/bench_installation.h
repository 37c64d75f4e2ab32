// A sample installation of the lookup server around a full-size synthetic callbook:
// the SAM directory (C:\SAM) with its zip index built by korvel, the BBS tree of the
// examples with white pages indexed by tavold, a copy of brevix in the pg folder
// beside the sample BREVIX.CFG, and the callbook registry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace turn_bench {

struct BenchInstallation {
  std::string root;                      // everything lives below it
  std::string sam_directory;             // callbook.sqlite, samdb*.dat, TROQZIP.DAT
  std::string pg_directory;              // brevix and BREVIX.CFG
  std::string state_file;                // the dialogue state file of N0CALL
  std::vector<std::string> environment;  // for every program run against it
};

// Builds it under root (emptied first); false with a message on the error stream.
bool build_installation(const std::string& root, std::uint64_t stations, BenchInstallation& installation);

}  // namespace turn_bench
