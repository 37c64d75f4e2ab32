// Wall time of one first-turn run of brevix on the sample installation, process start
// included, as a ratio against /bin/true started the same way in the same run.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

double seconds_per_run(const test_support::ProgramRun& run, int runs) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) test_support::run_program(run);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / runs;
}

}  // namespace

int main() {
  const std::filesystem::path examples = std::filesystem::path(SUITE_SOURCE_DIR) / "examples";
  test_support::ScratchDir scratch;
  std::filesystem::copy(examples / "bbs", scratch.at("bbs"), std::filesystem::copy_options::recursive |
                                                                   std::filesystem::copy_options::skip_symlinks);
  std::filesystem::create_symlink(test_support::built_program("brevix"), scratch.at("bbs/pg/brevix"));

  test_support::ProgramRun brevix;
  brevix.argv = {"./brevix", "N0CALL", "0", "0", "0"};
  brevix.working_directory = scratch.at("bbs/pg");
  brevix.environment = {{"DOS_DRIVE_C", scratch.at("bbs")},
                        {"DOS_DRIVE_M", (std::filesystem::path(SUITE_SOURCE_DIR) / "messages").string()}};
  if (test_support::run_program(brevix).exit_code != 1) {
    std::fprintf(stderr, "brevix did not hold a first turn in the sample installation\n");
    return 1;
  }
  test_support::ProgramRun peer;
  peer.argv = {"/bin/true"};

  const int runs = 200;
  double peer_time = seconds_per_run(peer, runs);
  double brevix_time = seconds_per_run(brevix, runs);
  std::printf("first turn of brevix: %.3f ms, /bin/true: %.3f ms, ratio %.2f (limit 3.00)\n", brevix_time * 1e3,
              peer_time * 1e3, brevix_time / peer_time);
  return 0;
}
