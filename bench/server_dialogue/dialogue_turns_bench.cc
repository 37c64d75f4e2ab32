// Wall time of single brevix turns on a full-size callbook, process start included:
// a callsign lookup with its full display, a zip page and a last-name search, each set
// as a ratio against the sqlite3 shell answering the callsign from the same database
// (its start and one indexed lookup), and against the five-file floor (a static C
// program that opens the five files every callsign turn opens and does nothing else:
// what any turn costs at the least). Every program is a copy written into the work
// directory and dropped from the page cache before the runs (read_back.h), as a
// sysop's installed programs are. The runs are interleaved so that the peers and the
// turns share the machine's state.
//
// Usage: bench_dialogue_turns [STATIONS [REPETITIONS [WORK_DIRECTORY]]]
//        (defaults 1,500,000, 200, a folder under the temporary directory)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/server_dialogue/bench_installation.h"
#include "bench/support/bench_callbook.h"
#include "bench/support/ratio_table.h"
#include "bench/support/read_back.h"
#include "bench/support/timed_run.h"

namespace {

using turn_bench::BenchInstallation;

constexpr double SHELL_LIMIT = 0.55;
constexpr double FLOOR_LIMIT = 1.5;
constexpr std::int16_t STATE_CALL = 1;
constexpr std::int16_t STATE_LAST_NAME = 2;
constexpr std::int16_t STATE_ZIP = 5;

struct Subject {
  const char* name;
  bench_support::TimedRun run;
  std::string state_before;  // written before each run when not empty
  std::vector<double> seconds;
};

bench_support::TimedResult run_subject(const Subject& subject, const BenchInstallation& at) {
  if (!subject.state_before.empty()) std::ofstream(at.state_file, std::ios::binary) << subject.state_before;
  return bench_support::timed_run(subject.run);
}

Subject brevix_turn(const char* name, const BenchInstallation& at, std::int16_t state, const std::string& line) {
  Subject subject{name,
                  {{"./brevix", "N0CALL", "5", "0", "0"}, at.pg_directory, at.environment},
                  bench_support::state_record(state),
                  {}};
  if (!line.empty()) subject.run.argv.push_back(line);
  return subject;
}

// A turn that does not answer as intended would time the wrong path.
bool check_turn(const Subject& subject, const BenchInstallation& at, const std::string& must_show) {
  bench_support::TimedResult result = run_subject(subject, at);
  if (result.exit_code == 0 || result.exit_code == 1) {
    if (result.output.find(must_show) != std::string::npos) return true;
  }
  std::fprintf(stderr, "%s: exit code %d, output:\n%s\n", subject.name, result.exit_code, result.output.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t stations = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'500'000;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 200;
  const std::string work =
      argc > 3 ? argv[3] : (std::filesystem::temp_directory_path() / "bench-dialogue-turns").string();

  BenchInstallation at;
  std::printf("building the installation: %llu stations in %s\n", static_cast<unsigned long long>(stations),
              work.c_str());
  std::fflush(stdout);
  if (!turn_bench::build_installation(work, stations, at)) return 1;

  const std::string database = at.sam_directory + "/callbook.sqlite";
  const std::string programs = at.root + "/programs";
  const std::string shell = bench_support::read_back_copy("/usr/bin/sqlite3", programs);
  const std::string floor = bench_support::read_back_copy(std::string(SUITE_BIN_DIR) + "/five_file_floor", programs);
  if (shell.empty() || floor.empty() ||
      bench_support::read_back_copy(std::string(SUITE_BIN_DIR) + "/brevix", at.pg_directory).empty()) {
    return 1;
  }
  std::vector<Subject> subjects;
  subjects.push_back({"sqlite3 shell",
                      {{shell, "-readonly", database,
                        std::string("SELECT hex(record) FROM records WHERE callsign = CAST('") +
                            bench_support::PROBE_CALLSIGN + "' AS BLOB);"},
                       at.root,
                       at.environment},
                      "",
                      {}});
  subjects.push_back({"five-file floor",
                      {{floor, at.pg_directory + "/BREVIX.CFG", at.root + "/bbs/SYSTEM/INF.SYS",
                        std::string(SUITE_SOURCE_DIR) + "/messages/ENGLISH.TXT", database, at.state_file},
                       at.pg_directory,
                       at.environment},
                      bench_support::state_record(STATE_CALL),
                      {}});
  subjects.push_back(brevix_turn("callsign turn", at, STATE_CALL, bench_support::PROBE_CALLSIGN));
  subjects.push_back(brevix_turn("zip page turn", at, STATE_ZIP, bench_support::PROBE_ZIP));
  subjects.push_back(brevix_turn("last-name turn", at, STATE_LAST_NAME, bench_support::PROBE_LAST_NAME));

  if (!check_turn(subjects[0], at, "4B31414243") || !check_turn(subjects[1], at, "Home BBS: W1BBS") ||
      !check_turn(subjects[2], at, "Home BBS: W1BBS") || !check_turn(subjects[3], at, "Return for more") ||
      !check_turn(subjects[4], at, "First name")) {
    return 1;
  }
  std::printf("load average before: %s\n", bench_support::machine_load().c_str());

  for (int rep = 0; rep < repetitions; ++rep) {
    for (std::size_t k = 0; k < subjects.size(); ++k) {
      Subject& subject = subjects[(k + static_cast<std::size_t>(rep)) % subjects.size()];
      subject.seconds.push_back(run_subject(subject, at).seconds);
    }
  }

  std::vector<bench_support::TimedSeries> turns;
  for (std::size_t k = 2; k < subjects.size(); ++k) turns.push_back({subjects[k].name, subjects[k].seconds});
  bench_support::print_ratio_table({subjects[0].name, subjects[0].seconds}, turns, SHELL_LIMIT);
  bench_support::print_ratio_table({subjects[1].name, subjects[1].seconds}, {turns[0]}, FLOOR_LIMIT);
  std::printf("load average after: %s; programs read back from the disk before the first round\n",
              bench_support::machine_load().c_str());
  return 0;
}
