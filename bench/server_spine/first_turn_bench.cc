// Wall time of one first-turn run of brevix on the sample installation, process start
// included, as a ratio against /bin/true started the same way, the two interleaved.
// Both are copies written into the work directory and dropped from the page cache
// before the runs (read_back.h), as a sysop's installed programs are.
//
// Usage: bench_first_turn [ROUNDS]   (default 400)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ratio_table.h"
#include "bench/support/read_back.h"
#include "bench/support/timed_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double RATIO_LIMIT = 1.0;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 400;
  const fs::path source = SUITE_SOURCE_DIR;
  const fs::path work = fs::temp_directory_path() / ("bench-first-turn-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy(source / "examples" / "bbs", work / "bbs", fs::copy_options::recursive | fs::copy_options::skip_symlinks);
  const std::string true_copy = bench_support::read_back_copy("/bin/true", (work / "programs").string());
  if (true_copy.empty() ||
      bench_support::read_back_copy(std::string(SUITE_BIN_DIR) + "/brevix", (work / "bbs" / "pg").string()).empty()) {
    return 1;
  }

  const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "DOS_DRIVE_C=" + (work / "bbs").string(),
                                                "DOS_DRIVE_M=" + (source / "messages").string()};
  const bench_support::TimedRun brevix{
      {"./brevix", "N0CALL", "0", "0", "0"}, (work / "bbs" / "pg").string(), environment};
  const bench_support::TimedRun peer{{true_copy}, work.string(), environment};
  const bench_support::TimedResult check = bench_support::timed_run(brevix);
  if (check.exit_code != 1 || check.output.find('>') == std::string::npos) {
    std::fprintf(stderr, "brevix did not hold a first turn in the sample installation (exit %d):\n%s\n",
                 check.exit_code, check.output.c_str());
    return 1;
  }

  bench_support::TimedSeries peer_times{"/bin/true", {}};
  bench_support::TimedSeries brevix_times{"first turn", {}};
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) peer_times.seconds.push_back(bench_support::timed_run(peer).seconds);
    brevix_times.seconds.push_back(bench_support::timed_run(brevix).seconds);
    if (round % 2 == 1) peer_times.seconds.push_back(bench_support::timed_run(peer).seconds);
  }
  std::printf("load average: %s\n", bench_support::machine_load().c_str());
  bench_support::print_ratio_table(peer_times, {brevix_times}, RATIO_LIMIT);
  std::printf("load average after: %s; programs read back from the disk before the first round\n",
              bench_support::machine_load().c_str());
  fs::remove_all(work);
  return 0;
}
