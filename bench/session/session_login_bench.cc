// Wall time of a new callsign's login to brevix-session (its user file brought up to
// date, then brevix's greeting turn) with a user file of many users, against the same
// login with a user file of one: the login's cost must not grow with the users. A third
// subject logs in to a full file, which gives the least recently seen record away. The
// runs are interleaved so that all share the machine's state.
//
// Usage: bench_session_login [USERS [ROUNDS [WORK_DIRECTORY [PROGRAM]]]]
//        (defaults 20,000, 200, a folder under the temporary directory with no "." in
//        it, the brevix-session of this build; PROGRAM times another build of it)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_callbook.h"
#include "bench/support/ratio_table.h"
#include "bench/support/synthetic_stations.h"
#include "bench/support/timed_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double RATIO_LIMIT = 1.10;
constexpr std::size_t RECORD_SIZE = 360;
constexpr std::size_t LAST_SEEN_OFFSET = 356;

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// users records of distinct callsigns, each seen at a time after the first.
std::string user_file(std::size_t users) {
  std::string records(users * RECORD_SIZE, '\0');
  for (std::size_t n = 0; n < users; ++n) {
    char callsign[24];
    std::snprintf(callsign, sizeof callsign, "U%05zu", n);
    records.replace(n * RECORD_SIZE, 6, callsign);
    const std::uint32_t seen = 1766000000U + static_cast<std::uint32_t>(n);
    for (std::size_t i = 0; i < 4; ++i)
      records[n * RECORD_SIZE + LAST_SEEN_OFFSET + i] = static_cast<char>(seen >> (8 * i));
  }
  return records;
}

struct Subject {
  std::string name;
  fs::path system_directory;
  fs::path state_directory;
  std::size_t users;
  std::string max_users;
  bench_support::TimedSeries series;
};

struct Installation {
  fs::path root;
  std::string program;
  std::vector<std::string> environment;
  std::vector<Subject> subjects;
};

// The callbook with its zip index, brevix beside a BREVIX.CFG for each subject, and
// each subject's session.conf and user file.
bool build_installation(const fs::path& root, std::size_t users, Installation& at) {
  const std::string bin = SUITE_BIN_DIR;
  const std::string source = SUITE_SOURCE_DIR;
  fs::remove_all(root);
  at.root = root;
  at.environment = {"PATH=/usr/bin:/bin"};
  const fs::path sam = root / "sam";
  fs::create_directories(sam);
  write_file(root / "samapi.conf", "153 " + sam.string() + "\n");
  if (!bench_support::write_bench_callbook(sam.string(), 1000)) return false;
  const std::vector<std::string> callbook_environment = {
      "PATH=/usr/bin:/bin", "SAMAPI_REGISTRY=" + (root / "samapi.conf").string(), "SAMAPI=153"};
  bench_support::TimedResult korvel =
      bench_support::timed_run({{bin + "/korvel", sam.string()}, sam.string(), callbook_environment});
  if (korvel.exit_code != 0) {
    std::fprintf(stderr, "korvel ended with %d:\n%s\n", korvel.exit_code, korvel.output.c_str());
    return false;
  }
  at.subjects = {{"1 user", {}, {}, 1, "1000000", {"1 user", {}}},
                 {std::to_string(users) + " users", {}, {}, users, "1000000", {std::to_string(users) + " users", {}}},
                 {std::to_string(users) + " users, full",
                  {},
                  {},
                  users,
                  std::to_string(users),
                  {std::to_string(users) + " users, full", {}}}};
  int n = 0;
  for (Subject& subject : at.subjects) {
    const fs::path place = root / ("s" + std::to_string(n++));
    subject.system_directory = place / "session";
    subject.state_directory = place / "state";
    fs::create_directories(subject.system_directory);
    fs::create_directories(subject.state_directory);
    fs::create_directories(place / "pg");
    fs::create_symlink(bin + "/brevix", place / "pg" / "brevix");
    write_file(place / "pg" / "BREVIX.CFG", (subject.system_directory / "INIT.SRV").string() + "\n" +
                                                subject.state_directory.string() + "/\n" + sam.string() + "\n10\n" +
                                                source + "/messages/ENGLISH.TXT\n");
    write_file(place / "session.conf",
               "BREVIX=" + (place / "pg" / "brevix").string() + "\nSYSDIR=" + subject.system_directory.string() +
                   "/\nQTH=Testville\nSYSOP_NAME=Jean\nSYSOP_CALL=N0SYS\nMAX_USERS=" + subject.max_users +
                   "\nexport SAMAPI_REGISTRY=" + (root / "samapi.conf").string() + " SAMAPI=153\n");
    write_file(subject.system_directory / "INF.SYS", user_file(subject.users));
  }
  return true;
}

// One login of a callsign the file lacks; afterwards the user file and the state
// directory are put back as they were, outside the time.
bench_support::TimedResult login(const Installation& at, const Subject& subject, int round) {
  const std::string callsign =
      "N" + std::to_string(round % 10) + bench_support::synthetic_station(round).callsign.substr(0, 4);
  const fs::path place = subject.system_directory.parent_path();
  bench_support::TimedResult result =
      bench_support::timed_run({{at.program, "--config", (place / "session.conf").string(), "--call", callsign},
                                place.string(),
                                at.environment});
  fs::resize_file(subject.system_directory / "INF.SYS", subject.users * RECORD_SIZE);
  for (const auto& entry : fs::directory_iterator(subject.state_directory)) fs::remove(entry.path());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t users = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20'000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  const fs::path work = fs::absolute(argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "bench-session-login");
  Installation at;
  at.program = argc > 4 ? argv[4] : std::string(SUITE_BIN_DIR) + "/brevix-session";
  std::printf("user files of 1 and %zu users in %s, %s\n", users, work.c_str(), at.program.c_str());
  std::fflush(stdout);
  if (!build_installation(work, users, at)) return 1;

  // Every login must greet, or a failing path would be timed.
  for (Subject& subject : at.subjects) {
    const bench_support::TimedResult first = login(at, subject, 0);
    if (first.exit_code != 0 || first.output.find("welcome") == std::string::npos) {
      std::fprintf(stderr, "%s: the login ended with %d:\n%s\n", subject.name.c_str(), first.exit_code,
                   first.output.c_str());
      return 1;
    }
  }
  for (int round = 1; round <= rounds; ++round) {
    for (std::size_t i = 0; i < at.subjects.size(); ++i) {
      Subject& subject = at.subjects[(i + static_cast<std::size_t>(round)) % at.subjects.size()];
      subject.series.seconds.push_back(login(at, subject, round).seconds);
    }
  }
  bench_support::print_ratio_table(at.subjects[0].series, {at.subjects[1].series, at.subjects[2].series}, RATIO_LIMIT);
  return 0;
}
