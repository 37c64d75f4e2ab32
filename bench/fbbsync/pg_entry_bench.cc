// Wall time of one brevix callsign turn started the way the Linux BBS starts it, through
// the PG entry (its sync finding every copy current, then the turn in the same process),
// against the same turn of brevix started directly, on one installation, as a ratio.
// The runs are interleaved so that both share the machine's state; both programs are
// copies written and dropped from the page cache before the runs (read_back.h).
//
// Usage: bench_pg_entry [STATIONS [REPETITIONS [WORK_DIRECTORY]]]
//        (defaults 200,000, 200, a folder under the temporary directory; no "." in it,
//        since brevix cuts its own path at the first one to find BREVIX.CFG)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_callbook.h"
#include "bench/support/ratio_table.h"
#include "bench/support/read_back.h"
#include "bench/support/synthetic_stations.h"
#include "bench/support/timed_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double RATIO_LIMIT = 1.10;
constexpr const char* USER_CALLSIGN = "N0CALL";
constexpr std::int16_t STATE_CALL = 1;

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void put_text(std::string& record, std::size_t offset, const std::string& text) {
  record.replace(offset, text.size(), text);
}

void put_u64(std::string& record, std::size_t offset, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The Linux BBS's inf.sys record (64-bit layout): callsign at 0, connections at 80,
// language at 109, first name at 159, home BBS at 290, zip at 371.
std::string bbs_user(const std::string& callsign, const std::string& first_name) {
  std::string record(380, '\0');
  put_text(record, 0, callsign);
  put_u64(record, 80, 7);
  put_text(record, 159, first_name);
  put_text(record, 290, "N0BBS");
  put_text(record, 371, "94105");
  return record;
}

// Its wp/wp.sys record: callsign at 0, last seen at 32, home BBS at 40.
std::string bbs_white_pages(const std::string& callsign, const std::string& home_bbs) {
  std::string record(202, '\0');
  put_text(record, 0, callsign);
  put_u64(record, 32, 1766000000ULL);
  put_text(record, 40, home_bbs);
  return record;
}

struct Installation {
  fs::path root;
  fs::path state_file;
  std::vector<std::string> environment;
  bench_support::TimedRun entry;   // the PG entry in the BBS's pg directory
  bench_support::TimedRun direct;  // brevix beside its BREVIX.CFG
};

// A Linux BBS's fbb.conf and data files for a few hundred users with white pages, the
// callbook with its zip index, brevix linked beside its BREVIX.CFG, and the PG entry
// with its settings; then one sync, so that every timed sync has nothing to do.
bool build_installation(const fs::path& root, std::uint64_t stations, Installation& at) {
  const std::string bin = SUITE_BIN_DIR;
  const std::string source = SUITE_SOURCE_DIR;
  fs::remove_all(root);
  at.root = root;
  at.state_file = root / "brx" / "state" / USER_CALLSIGN;
  at.environment = {"PATH=/usr/bin:/bin", "SAMAPI_REGISTRY=" + (root / "samapi.conf").string(), "SAMAPI=153"};

  const fs::path sam = root / "brx" / "sam";
  fs::create_directories(sam);
  write_file(root / "samapi.conf", "153 " + sam.string() + "\n");
  if (!bench_support::write_bench_callbook(sam.string(), stations)) return false;
  bench_support::TimedResult korvel =
      bench_support::timed_run({{bin + "/korvel", sam.string()}, sam.string(), at.environment});
  if (korvel.exit_code != 0) {
    std::fprintf(stderr, "korvel ended with %d:\n%s\n", korvel.exit_code, korvel.output.c_str());
    return false;
  }

  const fs::path bbs = root / "fbb";
  write_file(bbs / "conf" / "fbb.conf",
             "callsign = N0BBS.#TEST.USA.NOAM\nssid = 1\nqraloc = JN03QL\ncity = Testville\n"
             "name = Jean\nsysop = N0SYS\ndata = " +
                 (bbs / "data").string() + "\n");
  std::string users = bbs_user(USER_CALLSIGN, "Jean");
  std::string white_pages = bbs_white_pages(bench_support::PROBE_CALLSIGN, "W1BBS.#CT.USA.NOAM");
  for (std::uint64_t i = 0; i < 500; ++i) {
    const std::string callsign = bench_support::synthetic_station(i * 7).callsign;
    users += bbs_user(callsign, "OM");
    white_pages += bbs_white_pages(callsign, "N0BBS.#TEST.USA.NOAM");
  }
  write_file(bbs / "data" / "inf.sys", users);
  write_file(bbs / "data" / "wp" / "wp.sys", white_pages);

  const fs::path pg = root / "brx" / "pg";
  fs::create_directories(pg);
  fs::create_directories(root / "brx" / "state");
  fs::create_directories(root / "brx" / "bbs");
  if (bench_support::read_back_copy(bin + "/brevix", pg.string()).empty()) return false;
  write_file(pg / "BREVIX.CFG", (root / "brx" / "bbs" / "INIT.SRV").string() + "\n" +
                                    (root / "brx" / "state").string() + "/\n" + sam.string() + "\n10\n" + source +
                                    "/messages/ENGLISH.TXT\n" + source + "/messages/FRENCH.TXT\n");

  const fs::path bbs_pg = bbs / "pg";
  fs::create_directories(bbs_pg);
  if (bench_support::read_back_copy(bin + "/brevix-pg", bbs_pg.string(), "brevix").empty()) return false;
  write_file(bbs_pg / "brevix.conf", "FBBCONF=" + (bbs / "conf" / "fbb.conf").string() +
                                         "\nSYSDIR=" + (root / "brx" / "bbs").string() +
                                         "/\nBREVIX=" + (pg / "brevix").string() + "\nTAVOLD=" + bin + "/tavold\n");

  bench_support::TimedResult sync =
      bench_support::timed_run({{bin + "/fbbsync", "--conf", (bbs / "conf" / "fbb.conf").string(), "--out",
                                 (root / "brx" / "bbs").string() + "/"},
                                root.string(),
                                at.environment});
  if (sync.exit_code != 0) {
    std::fprintf(stderr, "fbbsync ended with %d:\n%s\n", sync.exit_code, sync.output.c_str());
    return false;
  }
  const std::vector<std::string> turn = {USER_CALLSIGN, "5", "0", "0", bench_support::PROBE_CALLSIGN};
  at.entry = {{"./brevix"}, bbs_pg.string(), at.environment};
  at.direct = {{"./brevix"}, pg.string(), at.environment};
  at.entry.argv.insert(at.entry.argv.end(), turn.begin(), turn.end());
  at.direct.argv.insert(at.direct.argv.end(), turn.begin(), turn.end());
  return true;
}

bench_support::TimedResult turn(const bench_support::TimedRun& run, const Installation& at) {
  std::ofstream(at.state_file, std::ios::binary) << bench_support::state_record(STATE_CALL);
  return bench_support::timed_run(run);
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t stations = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200'000;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 200;
  const fs::path work = fs::absolute(argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "bench-pg-entry");

  Installation at;
  std::printf("building the installation: %llu stations in %s\n", static_cast<unsigned long long>(stations),
              work.c_str());
  std::fflush(stdout);
  if (!build_installation(work, stations, at)) return 1;

  // Both must show the same display, home BBS from the synced white pages included, or
  // the entry would be timed on a failing path.
  const bench_support::TimedResult entry = turn(at.entry, at);
  const bench_support::TimedResult direct = turn(at.direct, at);
  if (entry.output != direct.output || direct.output.find("Home BBS: W1BBS") == std::string::npos) {
    std::fprintf(stderr, "the turns differ or miss the station; entry (exit %d):\n%s\ndirect (exit %d):\n%s\n",
                 entry.exit_code, entry.output.c_str(), direct.exit_code, direct.output.c_str());
    return 1;
  }

  bench_support::TimedSeries alone{"brevix alone", {}};
  bench_support::TimedSeries through_entry{"PG entry", {}};
  for (int rep = 0; rep < repetitions; ++rep) {
    if (rep % 2 == 0) through_entry.seconds.push_back(turn(at.entry, at).seconds);
    alone.seconds.push_back(turn(at.direct, at).seconds);
    if (rep % 2 == 1) through_entry.seconds.push_back(turn(at.entry, at).seconds);
  }
  std::printf("load average: %s\n", bench_support::machine_load().c_str());
  bench_support::print_ratio_table(alone, {through_entry}, RATIO_LIMIT);
  std::printf("load average after: %s; programs read back from the disk before the first round\n",
              bench_support::machine_load().c_str());
  return 0;
}
