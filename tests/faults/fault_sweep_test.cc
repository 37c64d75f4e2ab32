// What only a failing disk does: each run is repeated with its N-th write, fsync,
// rename or close failing, N swept over every such call the run makes, alternately
// with EIO and ENOSPC. After each: a run that reports success has left the whole new
// files; a run that fails says so, exits as its failures do, and leaves the files as
// they were or whole as they would be after it; and the next run, without the fault,
// succeeds where work was left to it. The counts of each sweep are printed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/user_record_format.h"
#include "tests/fbbsync/bbs_records.h"
#include "tests/node_session/session_installation.h"
#include "tests/reliability/reliability_tree.h"
#include "tools/session/user_file.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramResult;
using test_support::ProgramRun;

constexpr const char* KINDS[] = {"write", "fsync", "rename", "close"};
constexpr const char* SAM_INDEX = "bbs/SAM/TROQZIP.DAT";

std::string faulty(const std::string& program) { return test_support::built_program(program + "-faults"); }

// The names of the files in which two snapshots differ, for a failure's message: the
// bytes of a callbook are too many to print.
std::string differing_files(const Snapshot& got, const Snapshot& expected) {
  std::string names;
  for (const auto& [name, bytes] : got)
    if (!expected.count(name) || expected.at(name) != bytes) names += " " + name;
  for (const auto& [name, bytes] : expected)
    if (!got.count(name)) names += " " + name + " (missing)";
  return names.empty() ? " none" : names;
}

// Whether each file is as before or as after, on its own: the outputs of a program
// that replaces them one by one, each whole, and goes on past one it cannot write.
bool each_file_whole(const Snapshot& got, const Snapshot& before, const Snapshot& after) {
  for (const auto& [name, bytes] : got) {
    const bool as_before = before.count(name) && before.at(name) == bytes;
    const bool as_after = after.count(name) && after.at(name) == bytes;
    if (!as_before && !as_after) return false;
  }
  for (const auto& [name, bytes] : before)
    if (!got.count(name) && after.count(name)) return false;
  return true;
}

// What one point of a sweep starts from and must end in. With files_one_by_one, each
// file must be whole on its own, not all of them as before or all as after.
struct Point {
  ProgramRun run;
  Snapshot before, after;
  bool files_one_by_one = false;
};

class FaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.generate_source("A", 40, 1);
    tree.generate_source("B", 40, 2);
  }

  // The files of the release at directory (relative to the tree), without the zip index
  // korvel adds and without what a failed run leaves beside them for the next to clear;
  // an absent manifest reads as empty.
  Snapshot release_at(const std::string& directory) const {
    Snapshot files;
    if (!tree.dir().exists(directory)) return files;
    for (const auto& entry : fs::directory_iterator(tree.dir().at(directory))) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || name == "TROQZIP.DAT" || name.starts_with(".")) continue;
      files[name] = tree.dir().read(directory + "/" + name);
    }
    // The manifest says when its release was built: the one line that differs between
    // two runs that build the same release.
    std::string& manifest = files["manifest.txt"];
    if (manifest.starts_with("built = ")) manifest.erase(0, manifest.find('\n') + 1);
    return files;
  }
  Snapshot one_file(const std::string& path) const {
    Snapshot files;
    if (tree.dir().exists(path)) files[path] = tree.dir().read(path);
    return files;
  }

  void must_succeed(const ProgramRun& run, int exit_code) {
    const ProgramResult result = test_support::run_program(run);
    ASSERT_EQ(result.exit_code, exit_code) << run.argv[0] << "\n" << result.output << result.errors;
  }

  // How many calls of each kind one run of the point makes; the point is set up again
  // afterwards by the sweep.
  std::map<std::string, long> count_calls(ProgramRun run) {
    const std::string path = tree.dir().at("fault-counts");
    std::remove(path.c_str());
    run.environment["SUITE_FAULT_COUNTS"] = path;
    test_support::run_program(run);
    std::map<std::string, long> counts;
    std::ifstream file(path);
    std::string kind;
    long n = 0;
    while (file >> kind >> n) counts[kind] = n;
    return counts;
  }

  // prepare(p) sets the files up for point p and says what they must become; files()
  // reads them back. ok_exit is the run's exit code on success.
  void sweep(const std::string& name, int ok_exit, const std::function<Point(int)>& prepare,
             const std::function<Snapshot()>& files) {
    std::map<std::string, long> counts = count_calls(prepare(0).run);
    ASSERT_GT(counts["write"] + counts["close"], 0) << name << ": the run's calls were not counted";
    int points = 0, runs = 1, reported = 0, unharmed = 0;
    std::string per_kind;
    for (const char* kind : KINDS) {
      per_kind += std::string(per_kind.empty() ? "" : ", ") + kind + " " + std::to_string(counts[kind]);
      for (long n = 1; n <= counts[kind]; ++n) {
        const int error = n % 2 == 1 ? EIO : ENOSPC;
        const std::string context =
            name + ", " + kind + " " + std::to_string(n) + " failing with " + (error == EIO ? "EIO" : "ENOSPC");
        Point point = prepare(points);
        ProgramRun injected = point.run;
        injected.environment["SUITE_FAULT"] = std::string(kind) + ":" + std::to_string(n) + ":" + std::to_string(error);
        const ProgramResult result = test_support::run_program(injected);
        const Snapshot got = files();
        ++points;
        runs += 2;
        if (result.exit_code == ok_exit) {
          ++unharmed;
          EXPECT_TRUE(got == point.after)
              << context
              << ": reported success without the whole new files; differing:" << differing_files(got, point.after);
        } else {
          ++reported;
          EXPECT_NE(result.exit_code, -1) << context << ": killed or hung\n" << result.errors;
          EXPECT_FALSE(result.output.empty() && result.errors.empty()) << context << ": failed without a word";
          EXPECT_TRUE(got == point.before || got == point.after ||
                      (point.files_one_by_one && each_file_whole(got, point.before, point.after)))
              << context << ": files torn; differing from before:" << differing_files(got, point.before)
              << "; from after:" << differing_files(got, point.after) << "\n"
              << result.output << result.errors;
        }
        // A run whose work was done before its fault (a swap made, then the directory's
        // sync failed) leaves the next one nothing to do, which it may refuse to do
        // again ("already applied", "holds no release"); it must not undo the work.
        const ProgramResult next = test_support::run_program(point.run);
        if (!(got == point.after)) {
          EXPECT_EQ(next.exit_code, ok_exit) << context << ": the next run failed\n" << next.output << next.errors;
        }
        const Snapshot finished = files();
        EXPECT_TRUE(finished == point.after)
            << context
            << ": the next run did not finish the work; differing:" << differing_files(finished, point.after);
      }
    }
    std::cout << "[fault sweep] " << name << ": " << points << " injection points (" << per_kind << "), " << runs
              << " runs; " << reported << " reported as failures, " << unharmed << " came through unharmed\n";
  }

  // An index program (korvel, tavold) writing index from nothing.
  void sweep_index_build(const std::string& program, ProgramRun run, int ok_exit, const std::string& index_path) {
    must_succeed(run, ok_exit);
    const Snapshot index = one_file(index_path);
    ASSERT_FALSE(index.empty());
    run.argv[0] = faulty(program);
    sweep(
        program, ok_exit,
        [&](int) {
          std::remove(tree.dir().at(index_path).c_str());
          return Point{run, Snapshot(), index};
        },
        [&] { return one_file(index_path); });
  }

  // The files of releases A and B, imported in turn into bbs/SAM; B is left in place.
  std::pair<Snapshot, Snapshot> releases_a_and_b() {
    must_succeed(tree.import_run("A", "REL A"), 0);
    const Snapshot a = release_at("bbs/SAM");
    must_succeed(tree.import_run("B", "REL B"), 0);
    return {a, release_at("bbs/SAM")};
  }

  ProgramRun import_into(const std::string& source, const std::string& stamp, const std::string& directory) {
    ProgramRun run = tree.import_run(source, stamp);
    run.argv.back() = tree.dir().at(directory);
    return run;
  }

  ReliabilityTree tree;
};

TEST_F(FaultSweep, ImportLeavesTheOldReleaseOrTheWholeNewOne) {
  const auto [a, b] = releases_a_and_b();
  // Each point imports the release that is not in place, so the one before it leaves
  // the start of the next.
  sweep(
      "samapi import", 0,
      [&](int point) {
        const bool to_a = point % 2 == 0;
        ProgramRun run = tree.import_run(to_a ? "A" : "B", to_a ? "REL A" : "REL B");
        run.argv[0] = faulty("samapi");
        return Point{run, to_a ? b : a, to_a ? a : b};
      },
      [&] { return release_at("bbs/SAM"); });
}

TEST_F(FaultSweep, UpdateLeavesTheOldReleaseOrTheWholeUpdatedOne) {
  must_succeed(tree.import_run("A", "REL A"), 0);
  const Snapshot a = release_at("bbs/SAM");
  must_succeed(tree.update_run("A", "REL U"), 0);
  const Snapshot u = release_at("bbs/SAM");
  sweep(
      "samapi update", 0,
      [&](int) {
        must_succeed(tree.import_run("A", "REL A"), 0);
        ProgramRun run = tree.update_run("A", "REL U");
        run.argv[0] = faulty("samapi");
        return Point{run, a, u};
      },
      [&] { return release_at("bbs/SAM"); });
}

TEST_F(FaultSweep, SwapLeavesTheOldReleaseOrTheNewOneInPlace) {
  const auto [a, b] = releases_a_and_b();
  sweep(
      "samapi swap", 0,
      [&](int point) {
        const bool to_a = point % 2 == 0;
        must_succeed(import_into(to_a ? "A" : "B", to_a ? "REL A" : "REL B", "stage"), 0);
        ProgramRun run;
        run.argv = {faulty("samapi"), "swap", tree.dir().at("stage"), tree.dir().at("bbs/SAM")};
        run.environment = tree.environment();
        return Point{run, to_a ? b : a, to_a ? a : b};
      },
      [&] { return release_at("bbs/SAM"); });
}

TEST_F(FaultSweep, KorvelLeavesNoIndexOrTheWholeIndex) {
  must_succeed(tree.import_run("A", "REL A"), 0);
  sweep_index_build("korvel", tree.korvel_run(), 0, SAM_INDEX);
}

TEST_F(FaultSweep, TavoldLeavesNoIndexOrTheWholeIndex) {
  tree.write_white_pages(tree.source_callsigns("A", 3));
  sweep_index_build("tavold", tree.tavold_run(), 1, "bbs/SYSTEM/wp/TROQ_WP.NDX");
}

TEST_F(FaultSweep, BrevixKeepsTheOldStateRecordOrTheWholeNewOne) {
  must_succeed(tree.import_run("A", "REL A"), 0);
  const std::string state_file = "bbs/STATE/N0CALL";
  // The tree's pg/brevix is a link to the build's brevix: copied over, the link would be
  // followed and the build's brevix replaced by the faulty one for every later test.
  fs::remove(tree.dir().at("pg/brevix"));
  fs::copy_file(faulty("brevix"), tree.dir().at("pg/brevix"));
  tree.turn("N0CALL", 2, {"c"}, state_in(server::STATE_CALL));
  const Snapshot in_call = one_file(state_file);
  tree.turn("N0CALL", 2, {"f"}, state_in(server::STATE_CALL));
  const Snapshot in_menu = one_file(state_file);
  ASSERT_NE(in_call, in_menu);
  // The turn that takes the user from the menu to the callsign prompt: its one write is
  // the state record.
  sweep(
      "brevix state file", 1,
      [&](int) {
        tree.turn("N0CALL", 2, {"f"}, state_in(server::STATE_CALL));
        ProgramRun run;
        run.argv = {"./brevix", "N0CALL", "2", "0", "0", "c"};
        run.working_directory = tree.dir().at("pg");
        run.environment = tree.environment();
        return Point{run, in_menu, in_call};
      },
      [&] { return one_file(state_file); });
}

// fbbsync's first run over a small BBS: INIT.SRV, INF.SYS and the white pages with
// their index, all from nothing. Each output is replaced on its own, and one that
// cannot be written does not keep the others from being brought up to date.
TEST_F(FaultSweep, FbbsyncLeavesNoOutputsOrEveryOutputWhole) {
  const test_support::ScratchDir& dir = tree.dir();
  dir.write("fbb/fbb.conf",
            "callsign = N0BBS.#TEST.USA.NOAM\nssid = 1\nqraloc = JN03QL\ncity = Testville\n"
            "name = Jean\nsysop = N0SYS\ndata = " +
                dir.at("fbb/data") + "\n");
  dir.write("fbb/data/inf.sys",
            fbbsync_test::linux_user("N0SYS", 0, "Jean") + fbbsync_test::linux_user("K6TEN", 1, "JOHN"));
  dir.write("fbb/data/wp/wp.sys",
            fbbsync_test::linux_wp("K6TEN", "N0BBS.#TEST.USA.NOAM") + fbbsync_test::linux_wp("W1AW", "W1AW"));
  auto outputs = [&] {
    Snapshot files;
    if (!dir.exists("fbb/sys")) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.at("fbb/sys"))) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || name.starts_with(".")) continue;
      const std::string relative = entry.path().lexically_relative(dir.path()).string();
      files[relative] = dir.read(relative);
    }
    return files;
  };
  ProgramRun run;
  run.argv = {faulty("fbbsync"), "--conf", dir.at("fbb/fbb.conf"), "--out", dir.at("fbb/sys")};
  must_succeed(run, 0);
  const Snapshot after = outputs();
  ASSERT_FALSE(after.empty());
  sweep(
      "fbbsync", 0,
      [&](int) {
        fs::remove_all(dir.at("fbb/sys"));
        return Point{run, Snapshot(), after, true};
      },
      outputs);
}

// A newcomer's first login adds their record to the session's user file.
TEST_F(FaultSweep, SessionLoginKeepsTheOldUserFileOrTheWholeNewOne) {
  const node_session_test::SessionInstallation installation;
  const test_support::ScratchDir& dir = installation.dir();
  const std::string users = "session/INF.SYS";
  ASSERT_EQ(installation.run({"--call", "K1ABC"}, "f\n").exit_code, 0);
  const std::string before = dir.read(users);
  // The time each user was last seen is the one part of a record that differs from
  // one login to the next.
  auto user_file = [&] {
    Snapshot files;
    if (!dir.exists(users)) return files;
    std::string bytes = dir.read(users);
    for (std::size_t at = common::USER_RECORD_SIZE; at <= bytes.size(); at += common::USER_RECORD_SIZE)
      bytes.replace(at - common::USER_RECORD_SIZE + session::USER_LAST_SEEN_OFFSET, 4, 4, '\0');
    files[users] = bytes;
    return files;
  };
  const Snapshot old_file = user_file();
  ProgramRun run = installation.session_run({"--call", "N0NEW"}, "f\n");
  run.argv[0] = faulty("brevix-session");
  must_succeed(run, 0);
  const Snapshot new_file = user_file();
  ASSERT_NE(old_file, new_file);
  sweep(
      "brevix-session user file", 0,
      [&](int) {
        dir.write(users, before);
        return Point{run, old_file, new_file};
      },
      user_file);
}

}  // namespace
}  // namespace reliability
