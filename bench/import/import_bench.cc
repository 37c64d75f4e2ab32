// Times a full `samapi import` of generated licence sets (1,500,000 and 6,000,000
// licences unless given) against the sqlite3 shell's bare .import of the same HD.dat,
// AM.dat and EN.dat into plain tables (no joins, no indexes; the CR of each CR LF stays
// in the last column there), the two run in turn round after round, and prints the
// time ratio with its spread and each one's peak resident memory.
// Usage: import_bench [--rounds N] [--scratch DIR] [LICENCES ...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ratio_table.h"
#include "bench/support/timed_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench_support::TimedRun;
using bench_support::TimedSeries;

constexpr double TIME_LIMIT = 1.2;  // samapi import / .import
constexpr double MEMORY_LIMIT_MIB = 64;

std::vector<std::string> environment() {
  std::vector<std::string> texts;
  for (char** at = environ; *at != nullptr; ++at) texts.emplace_back(*at);
  return texts;
}

std::string columns(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? ", c" : "c") + std::to_string(i);
  return text;
}

// The shell script of the peer: three tables of the files' widths, one .import each.
void write_import_script(const fs::path& path, const fs::path& uls) {
  FILE* script = std::fopen(path.c_str(), "w");
  std::fprintf(script, "CREATE TABLE hd(%s);\nCREATE TABLE am(%s);\nCREATE TABLE en(%s);\n.separator \"|\" \"\\n\"\n",
               columns(59).c_str(), columns(18).c_str(), columns(30).c_str());
  for (const char* name : {"HD", "AM", "EN"}) std::fprintf(script, ".import %s/%s.dat %s\n", uls.c_str(), name, name);
  std::fclose(script);
}

struct MemorySeries {
  std::vector<double> mib;
};

void print_memory(const char* name, const MemorySeries& memory, bool with_limit) {
  const bench_support::Spread spread = bench_support::quartiles(memory.mib);
  double highest = 0;
  for (double mib : memory.mib) highest = std::max(highest, mib);
  std::printf("%-18s %8.1f  %7.1f-%-9.1f max %7.1f", name, spread.median, spread.low, spread.high, highest);
  if (with_limit) std::printf("  limit %.0f %s", MEMORY_LIMIT_MIB, highest <= MEMORY_LIMIT_MIB ? "met" : "NOT met");
  std::printf("\n");
}

// One size: generate, then the rounds. False when a run fails.
bool measure(const std::string& samapi, const std::string& licences, int rounds, const fs::path& scratch) {
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path uls = scratch / "uls";
  const std::vector<std::string> env = environment();
  const bench_support::TimedResult generated =
      bench_support::timed_run({{samapi, "generate", "--records", licences, "--seed", "7", uls.string()}, "", env});
  if (generated.exit_code != 0) {
    std::fprintf(stderr, "samapi generate failed\n");
    return false;
  }
  std::uintmax_t bytes = 0;
  for (const char* name : {"HD.dat", "AM.dat", "EN.dat"}) bytes += fs::file_size(uls / name);
  const fs::path script = scratch / "import.sql";
  write_import_script(script, uls);
  const fs::path bare = scratch / "bare.db", out = scratch / "OUT";
  const TimedRun peer{{"/usr/bin/sqlite3", bare.string(), ".read " + script.string()}, "", env};
  const TimedRun subject{{samapi, "import", "--uls", uls.string(), "--release", "BENCH", out.string()}, "", env};

  TimedSeries peer_times{"sqlite3 .import", {}}, import_times{"samapi import", {}};
  MemorySeries peer_memory, import_memory;
  auto run = [&](const TimedRun& what, TimedSeries& times, MemorySeries& memory) {
    fs::remove_all(bare);
    fs::remove_all(out);
    const bench_support::TimedResult result = bench_support::timed_run(what);
    if (result.exit_code != 0) {
      std::fprintf(stderr, "%s failed with %d\n", what.argv[0].c_str(), result.exit_code);
      return false;
    }
    times.seconds.push_back(result.seconds);
    memory.mib.push_back(static_cast<double>(result.peak_kib) / 1024.0);
    return true;
  };
  // The order alternates so that neither always runs on the page cache the other left.
  for (int round = 0; round < rounds; ++round) {
    const bool peer_first = round % 2 == 0;
    if (!run(peer_first ? peer : subject, peer_first ? peer_times : import_times,
             peer_first ? peer_memory : import_memory) ||
        !run(peer_first ? subject : peer, peer_first ? import_times : peer_times,
             peer_first ? import_memory : peer_memory))
      return false;
  }
  std::printf("\n%s licences, %.1f MB of HD.dat, AM.dat and EN.dat\n", licences.c_str(),
              static_cast<double>(bytes) / 1e6);
  bench_support::print_ratio_table(peer_times, {import_times}, TIME_LIMIT);
  std::printf("peak resident memory in MiB: median, quartiles, largest\n");
  print_memory(peer_times.name.c_str(), peer_memory, false);
  print_memory(import_times.name.c_str(), import_memory, true);
  fs::remove_all(scratch);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  fs::path scratch = fs::temp_directory_path() / "import-bench";
  std::vector<std::string> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--scratch" && i + 1 < argc) {
      scratch = argv[++i];
    } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
      sizes.push_back(arg);
    } else {
      std::fprintf(stderr, "usage: import_bench [--rounds N] [--scratch DIR] [LICENCES ...]\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {"1500000", "6000000"};
  if (rounds < 1) rounds = 1;
  const std::string samapi = std::string(SUITE_BIN_DIR) + "/samapi";
  for (const std::string& licences : sizes) {
    if (!measure(samapi, licences, rounds, scratch)) return 1;
  }
  return 0;
}
