// Assembling the benchmark's installation; the stations come from a fixed mix so that
// every run of the benchmark measures the same callbook.
#include "bench/server_dialogue/bench_installation.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench/support/bench_callbook.h"
#include "bench/support/synthetic_stations.h"
#include "bench/support/timed_run.h"
#include "tests/server_dialogue/index_files.h"
#include "tests/support/installation.h"

namespace turn_bench {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the sample files' line endings byte for byte. A file that cannot be opened
// yields an empty string, not an error.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The expected exit code is a parameter because the tools differ: korvel must end with 0 and
// tavold with 1. The environment is read from the installation, so it must be filled in before the
// first call.
bool run_tool(const std::vector<std::string>& argv, const std::string& directory, const BenchInstallation& at,
              int expected_exit) {
  bench_support::TimedResult result = bench_support::timed_run({argv, directory, at.environment});
  if (result.exit_code == expected_exit) return true;
  std::fprintf(stderr, "%s ended with %d, not %d\n", argv[0].c_str(), result.exit_code, expected_exit);
  return false;
}

// One white-pages row for every 15th synthetic station and the probe, as a BBS whose
// users and forwarding partners cover a part of the country.
std::vector<dialogue_fixtures::WhitePagesRow> white_pages_rows(std::uint64_t stations) {
  std::vector<dialogue_fixtures::WhitePagesRow> rows;
  // The loop takes stations 0, 15, 30 and so on: 1,500,000 stations give 100,000 rows, and the
  // probe makes 100,001.
  for (std::uint64_t i = 0; i < stations; i += 15) {
    rows.push_back({bench_support::synthetic_station(i).callsign, "N0BBS.#TEST.USA.NOAM"});
  }
  // The probe gets a home BBS that no other row has, so a display showing W1BBS proves that its
  // own row was found.
  rows.push_back({bench_support::PROBE_CALLSIGN, "W1BBS.#CT.USA.NOAM"});
  return rows;
}

}  // namespace

bool build_installation(const std::string& root, std::uint64_t stations, BenchInstallation& at) {
  // The path is made absolute because the programs run in different working directories, where a
  // relative one would point elsewhere.
  const fs::path base = fs::absolute(root);
  const fs::path examples = fs::path(SUITE_SOURCE_DIR) / "examples" / "bbs";
  fs::remove_all(base);
  // C:\SAM of the sample BREVIX.CFG.
  fs::create_directories(base / "bbs" / "SAM");
  at.root = base.string();
  at.sam_directory = (base / "bbs" / "SAM").string();
  at.pg_directory = (base / "bbs" / "pg").string();
  at.state_file = (base / "bbs" / "STATE" / "N0CALL").string();
  // Drive C stands for the bbs folder, which is how C:\SAM leads to the SAM directory created
  // above. Drive M is the source tree's own messages folder, not a copy.
  at.environment = {"PATH=/usr/bin:/bin", "DOS_DRIVE_C=" + (base / "bbs").string(),
                    "DOS_DRIVE_M=" + (fs::path(SUITE_SOURCE_DIR) / "messages").string(),
                    "SAMAPI_REGISTRY=" + (base / "samapi.conf").string()};
  const test_support::InstallationBuilder tree(at.root);
  tree.registry("samapi.conf", "bbs/SAM");
  if (!bench_support::write_bench_callbook(at.sam_directory, stations)) return false;
  // The callbook has to be written before this, as korvel builds its zip index in the same
  // directory.
  if (!run_tool({std::string(SUITE_BIN_DIR) + "/korvel", at.sam_directory}, at.sam_directory, at, 0)) return false;
  // The STATE folder is created empty here because the benchmark later writes the state file
  // through a plain output stream, which does not create missing folders.
  tree.brevix("bbs/pg", file_text(examples / "pg" / "BREVIX.CFG"), test_support::InstallationBuilder::Placement::copy)
      .file("bbs/INIT.SRV", file_text(examples / "INIT.SRV"))
      .file("bbs/SYSTEM/INF.SYS", file_text(examples / "SYSTEM" / "INF.SYS"))
      .directory("bbs/STATE")
      .file("bbs/SYSTEM/wp/TROQ_WP.DAT", dialogue_fixtures::white_pages_data_bytes(white_pages_rows(stations)));
  const std::string wp = tree.at("bbs/SYSTEM/wp");
  // This comes last because tavold indexes the white-pages file written just above. Its exit code
  // decides the result of the whole build.
  return run_tool({std::string(SUITE_BIN_DIR) + "/tavold", wp}, wp, at, 1);
}

}  // namespace turn_bench
