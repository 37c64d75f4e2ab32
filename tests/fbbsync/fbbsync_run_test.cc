// Whole runs of fbbsync over a scratch BBS: first conversion, nothing to do, a changed
// source, a new user between two turns, truncated and missing sources, the DOS layout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/fbbsync/bbs_records.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sync_trace.h"

namespace fbbsync_test {
namespace {

// The lines of an INIT.SRV that the lookup server counts: those not beginning with "#".
std::vector<std::string> counted_lines(const std::string& init) {
  std::vector<std::string> counted;
  for (std::size_t start = 0; start < init.size();) {
    std::size_t end = init.find('\n', start);
    std::string line = init.substr(start, end - start);
    // An empty line counts too, so a blank value still holds its place: "a\n\n#b\nc\n" gives three
    // lines, "a", "" and "c".
    if (line.empty() || line[0] != '#') counted.push_back(line);
    start = end + 1;
  }
  return counted;
}

class FbbsyncRun : public ::testing::Test {
 protected:
  // Runs before each test, so every test starts with both sources in the Linux layout and no sys
  // directory; the program has to create its output folders itself. The data line comes last in
  // fbb.conf, which a later test relies on when it cuts the text from there to the end.
  void SetUp() override {
    scratch.write("conf/fbb.conf",
                  "# test BBS\ncallsign = N0BBS.#TEST.USA.NOAM\nssid = 1\nqraloc = JN03QL\ncity = Testville\n"
                  "name = Jean\nsysop = N0SYS\ndata = " +
                      scratch.at("data") + "\n");
    scratch.write("data/inf.sys", linux_user("N0SYS", 0, "Jean") + linux_user("K6TEN", 1, "JOHN"));
    scratch.write("data/wp/wp.sys", linux_wp("K6TEN", "N0BBS.#TEST.USA.NOAM") + linux_wp("W1AW", "W1AW"));
  }

  // Runs the built program as a separate process, writing below sys. The tests expect exit code 0
  // for success, 1 when a source or the configuration cannot be used, and 2 for wrong arguments.
  test_support::ProgramResult sync() {
    test_support::ProgramRun run;
    run.argv = {test_support::built_program("fbbsync"), "--conf", scratch.at("conf/fbb.conf"), "--out",
                scratch.at("sys")};
    return test_support::run_program(run);
  }

  // A file replaced by a rename gets another inode even when its bytes are the same, so equal
  // inodes show that an output was left alone.
  ino_t inode(const std::string& relative) const {
    struct stat status {};
    stat(scratch.at(relative).c_str(), &status);
    return status.st_ino;
  }

  // Sources are rewritten by the BBS in place; a fresh modification time marks it.
  void rewrite_source(const std::string& relative, const std::string& bytes) const {
    scratch.write(relative, bytes);
    // A null times argument sets the access and modification times to the current time.
    utimensat(AT_FDCWD, scratch.at(relative).c_str(), nullptr, 0);
  }

  test_support::ScratchDir scratch;
};

TEST_F(FbbsyncRun, FirstTurnWritesEveryOutput) {
  test_support::ProgramResult result = sync();
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.output, "");

  const std::vector<std::string> counted = counted_lines(scratch.read("sys/INIT.SRV"));
  // The server finds its values by position among the counted lines, so the number of lines
  // matters as much as their contents. The indexes below start at 0.
  ASSERT_EQ(counted.size(), 12u);
  EXPECT_EQ(counted[3], "Testville");
  EXPECT_EQ(counted[4], scratch.at("sys") + "/");
  EXPECT_EQ(counted[10], "Jean");
  EXPECT_EQ(counted[11], "N0SYS");

  const std::string users = scratch.read("sys/INF.SYS");
  // Two users of 360 bytes each. The second starts at 360, with the language at 93 and the first
  // name at 139 within the record; the Linux source has them at 109 and 159.
  ASSERT_EQ(users.size(), 720u);
  // The explicit length 6 takes the closing NUL into the comparison, so leftover bytes right after
  // the callsign would fail.
  EXPECT_EQ(users.substr(360, 6), std::string("K6TEN\0", 6));
  EXPECT_EQ(users[360 + 93], 1);
  EXPECT_EQ(users.substr(360 + 139, 5), std::string("JOHN\0", 5));

  const std::string wp = scratch.read("sys/wp/TROQ_WP.DAT");
  // Two records of 194 bytes. The home BBS starts at 32 and is 20 characters long, so 21 bytes
  // include its NUL.
  ASSERT_EQ(wp.size(), 388u);
  EXPECT_EQ(wp.substr(32, 21), std::string("N0BBS.#TEST.USA.NOAM\0", 21));
  const std::string index = scratch.read("sys/wp/TROQ_WP.NDX");
  // Each index entry has 11 bytes: the callsign padded with NULs to 7, then the record number in 4
  // bytes, low byte first. K6TEN is record 0 and W1AW is record 1.
  EXPECT_EQ(index, std::string("K6TEN\0\0\0\0\0\0W1AW\0\0\0\x01\0\0\0", 22));
}

// Each output reaches the disk before its rename and is stamped with its source's time
// only once in place, so an output that a power cut left short never looks current.
TEST_F(FbbsyncRun, OutputsAreSyncedBeforeTheirRenameAndStampedAfter) {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("fbbsync"), "--conf", scratch.at("conf/fbb.conf"), "--out",
              scratch.at("sys")};
  test_support::SyncTrace trace = test_support::trace_syncs(run);
  // Without a working strace there is nothing to judge, so the test is skipped instead of failed.
  if (!trace.available) GTEST_SKIP() << "strace cannot trace programs here";
  ASSERT_EQ(trace.result.exit_code, 0) << trace.result.errors;
  for (const char* output : {"sys/INIT.SRV", "sys/INF.SYS", "sys/wp/TROQ_WP.DAT", "sys/wp/TROQ_WP.NDX"}) {
    const std::string target = scratch.at(output);
    for (const std::string& fault : test_support::replacement_faults(trace, target)) ADD_FAILURE() << fault;
    // The number of calls serves as "not found", since no real index reaches it.
    std::size_t renamed_at = trace.calls.size(), stamped_at = trace.calls.size();
    for (std::size_t i = 0; i < trace.calls.size(); ++i) {
      const test_support::TracedCall& call = trace.calls[i];
      // The last path of a rename is its destination, so this keeps the calls that end at the
      // output and passes over those on its temporary file. Failed calls prove nothing and are
      // left out.
      if (call.paths.empty() || call.paths.back() != target || !call.succeeded) continue;
      // The prefix test also accepts renameat and renameat2. If several calls match, the last one
      // counts.
      if (call.name.rfind("rename", 0) == 0) renamed_at = i;
      if (call.name == "utimensat") stamped_at = i;
    }
    EXPECT_LT(renamed_at, trace.calls.size()) << output;
    // A missing stamp leaves stamped_at at the number of calls, which would pass the order test
    // below, so it is checked separately.
    EXPECT_LT(stamped_at, trace.calls.size()) << output << " never stamped";
    EXPECT_GT(stamped_at, renamed_at) << output << " stamped before its rename";
  }
}

TEST_F(FbbsyncRun, UnchangedSourcesAreNotRewritten) {
  ASSERT_EQ(sync().exit_code, 0);
  // Comparing contents could not show a needless rewrite, because it would produce the same bytes;
  // the inodes can.
  const ino_t users = inode("sys/INF.SYS"), wp = inode("sys/wp/TROQ_WP.DAT"), index = inode("sys/wp/TROQ_WP.NDX"),
              init = inode("sys/INIT.SRV");
  EXPECT_EQ(sync().exit_code, 0);
  EXPECT_EQ(inode("sys/INF.SYS"), users);
  EXPECT_EQ(inode("sys/wp/TROQ_WP.DAT"), wp);
  EXPECT_EQ(inode("sys/wp/TROQ_WP.NDX"), index);
  EXPECT_EQ(inode("sys/INIT.SRV"), init);
}

TEST_F(FbbsyncRun, NewUserAndNewHomeBbsBetweenTwoTurns) {
  ASSERT_EQ(sync().exit_code, 0);
  // The new user is appended, so the existing records keep their numbers and the new one becomes
  // record 2, at offset 2 * 360 = 720.
  rewrite_source("data/inf.sys", scratch.read("data/inf.sys") + linux_user("KA1NEW", 2, "ANNE"));
  rewrite_source("data/wp/wp.sys", scratch.read("data/wp/wp.sys") + linux_wp("KA1NEW", "W1AW"));
  EXPECT_EQ(sync().exit_code, 0);
  const std::string users = scratch.read("sys/INF.SYS");
  ASSERT_EQ(users.size(), 1080u);
  EXPECT_EQ(users.substr(720, 7), std::string("KA1NEW\0", 7));
  EXPECT_EQ(users.substr(720 + 139, 5), std::string("ANNE\0", 5));
  const std::string index = scratch.read("sys/wp/TROQ_WP.NDX");
  ASSERT_EQ(index.size(), 33u);
  // The index is ordered by callsign, not by record number: KA1NEW sorts between K6TEN and W1AW
  // and takes the second entry, at offset 11, while pointing to record 2.
  EXPECT_EQ(index.substr(11, 11), std::string("KA1NEW\0\x02\0\0\0", 11));
}

TEST_F(FbbsyncRun, TruncatedOrMissingSourcesKeepThePreviousOutput) {
  ASSERT_EQ(sync().exit_code, 0);
  const std::string users = scratch.read("sys/INF.SYS");
  const std::string wp = scratch.read("sys/wp/TROQ_WP.DAT");
  const std::string index = scratch.read("sys/wp/TROQ_WP.NDX");

  // 500 bytes is no whole number of records in either layout: one DOS record leaves 140 bytes
  // over, one Linux record 120.
  rewrite_source("data/inf.sys", users.substr(0, 500));
  // An empty white pages file counts as truncated too. Both sources are spoiled in one run to show
  // that the first failure does not keep the second from being reported.
  rewrite_source("data/wp/wp.sys", "");
  test_support::ProgramResult result = sync();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find(scratch.at("data/inf.sys") + " is truncated"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find(scratch.at("data/wp/wp.sys") + " is truncated"), std::string::npos) << result.errors;
  EXPECT_EQ(scratch.read("sys/INF.SYS"), users);
  EXPECT_EQ(scratch.read("sys/wp/TROQ_WP.DAT"), wp);
  // The index has to stay with the data file it was built from, because its entries are record
  // numbers in that file.
  EXPECT_EQ(scratch.read("sys/wp/TROQ_WP.NDX"), index);

  // The white pages source is still empty here, so exit code 1 alone would not prove that the
  // missing file was noticed; the message does.
  std::remove(scratch.at("data/inf.sys").c_str());
  result = sync();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find(scratch.at("data/inf.sys") + " is missing"), std::string::npos) << result.errors;
  EXPECT_EQ(scratch.read("sys/INF.SYS"), users);
}

TEST_F(FbbsyncRun, DosLayoutIsCopiedUnchanged) {
  // Two users of 360 bytes and one white pages record of 194. Neither size is a multiple of the
  // Linux record sizes, 380 and 202.
  std::string dos_users(720, '\0');
  dos_users.replace(0, 5, "N0SYS");
  dos_users.replace(360, 5, "K6TEN");
  dos_users[360 + 93] = 1;
  std::string dos_wp(194, '\0');
  dos_wp.replace(0, 5, "K6TEN");
  dos_wp.replace(32, 5, "N0BBS");
  rewrite_source("data/inf.sys", dos_users);
  rewrite_source("data/wp/wp.sys", dos_wp);
  EXPECT_EQ(sync().exit_code, 0);
  EXPECT_EQ(scratch.read("sys/INF.SYS"), dos_users);
  EXPECT_EQ(scratch.read("sys/wp/TROQ_WP.DAT"), dos_wp);
  // The index is built for the DOS layout as well: one entry, the callsign padded to 7 bytes and
  // record number 0.
  EXPECT_EQ(scratch.read("sys/wp/TROQ_WP.NDX"), std::string("K6TEN\0\0\0\0\0\0", 11));
}

// fbb.conf values that INIT.SRV could not carry as they are: each still fills exactly its
// counted line, and the sysop is told; a BBS without a data directory is refused.
TEST_F(FbbsyncRun, ConfigurationValuesThatWouldShiftInitSrvLines) {
  const std::string conf = scratch.read("conf/fbb.conf");
  std::string edited = conf;
  // The counts 16 and 11 are the lengths of the texts searched for, so each edit replaces exactly
  // one setting.
  edited.replace(edited.find("city = Testville"), 16, "city = #1 Testville");
  edited.replace(edited.find("name = Jean"), 11, "name = " + std::string(300, 'J'));
  rewrite_source("conf/fbb.conf", edited);
  test_support::ProgramResult result = sync();
  // Altered values bring only warnings; the run still succeeds and writes its outputs.
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_NE(result.errors.find("begins with \"#\", which INIT.SRV reads as a comment"), std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find("is longer than 253 characters; cut to them"), std::string::npos) << result.errors;
  const std::vector<std::string> counted = counted_lines(scratch.read("sys/INIT.SRV"));
  ASSERT_EQ(counted.size(), 12u);
  // The added space keeps "#" from being the first character, so the line is still counted and
  // those after it keep their positions.
  EXPECT_EQ(counted[3], " #1 Testville");
  EXPECT_EQ(counted[4], scratch.at("sys") + "/");
  // 300 characters are cut to 253, and the sysop's callsign still follows on the next counted
  // line.
  EXPECT_EQ(counted[10], std::string(253, 'J'));
  EXPECT_EQ(counted[11], "N0SYS");

  const std::string users = scratch.read("sys/INF.SYS");
  // Starting again from the untouched text leaves the missing data directory as the only thing
  // wrong.
  edited = conf;
  // Replaces everything from the data line to the end of the file, leaving the key with an empty
  // value.
  edited.replace(edited.find("data = "), std::string::npos, "data =\n");
  rewrite_source("conf/fbb.conf", edited);
  result = sync();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find("gives no data directory"), std::string::npos) << result.errors;
  EXPECT_EQ(scratch.read("sys/INF.SYS"), users);
}

// Links planted beside the outputs, under the fixed names of an earlier version's
// temporary files or a name a run could pick, are never written through.
TEST_F(FbbsyncRun, WritesThroughNoPlantedLink) {
  scratch.write("victim", "victim");
  // The links need their folder to exist before the program's first run.
  scratch.make_dir("sys/wp");
  for (const char* name : {"sys/INF.SYS.new", "sys/INIT.SRV.new", "sys/wp/TROQ_WP.DAT.new", "sys/wp/TROQ_WP.$$$",
                           "sys/INF.SYS.new-AAAAAA", "sys/wp/TROQ_WP.NDX.new-AAAAAA"}) {
    std::filesystem::create_symlink(scratch.at("victim"), scratch.at(name));
  }
  test_support::ProgramResult result = sync();
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  // Opening a planted name for writing would follow the link and change this file, so its
  // unchanged text shows that no link was used.
  EXPECT_EQ(scratch.read("victim"), "victim");
  for (const char* output : {"sys/INIT.SRV", "sys/INF.SYS", "sys/wp/TROQ_WP.DAT", "sys/wp/TROQ_WP.NDX"}) {
    // is_symlink looks at the name itself without following it, so a link moved into the output's
    // place would be found.
    EXPECT_FALSE(std::filesystem::is_symlink(scratch.at(output))) << output;
    EXPECT_FALSE(scratch.read(output).empty()) << output;
  }
}

// A cron run and the PG entry's run at once, over and over, each finding changed
// sources: a reader never sees a torn output and every run succeeds.
TEST_F(FbbsyncRun, ConcurrentRunsNeverTearAnOutput) {
  ASSERT_EQ(sync().exit_code, 0);
  // The runs below change only the times of the sources, never their bytes, so each conversion
  // gives this same text and any other content read is a torn or missing output.
  const std::string users = scratch.read("sys/INF.SYS");
  const std::string index = scratch.read("sys/wp/TROQ_WP.NDX");
  std::atomic<bool> running{true};
  // Shared between threads, hence atomic; the results are checked only after the threads are
  // joined.
  std::atomic<long> samples{0}, torn{0};
  std::thread reader([&] {
    while (running) {
      // Both files are opened anew in each pass, as a stream kept open would go on reading the
      // replaced file.
      std::ifstream users_file(scratch.at("sys/INF.SYS"), std::ios::binary);
      std::string users_now((std::istreambuf_iterator<char>(users_file)), std::istreambuf_iterator<char>());
      std::ifstream index_file(scratch.at("sys/wp/TROQ_WP.NDX"), std::ios::binary);
      std::string index_now((std::istreambuf_iterator<char>(index_file)), std::istreambuf_iterator<char>());
      ++samples;
      if (users_now != users || index_now != index) ++torn;
    }
  });
  std::atomic<int> failed{0};
  std::vector<std::thread> runs;
  for (int r = 0; r < 2; ++r) {
    runs.emplace_back([&] {
      for (int n = 0; n < 40; ++n) {
        for (const char* source : {"data/inf.sys", "data/wp/wp.sys"}) {
          // Fresh times on both sources make the next run convert again instead of finding nothing
          // to do.
          utimensat(AT_FDCWD, scratch.at(source).c_str(), nullptr, 0);
        }
        test_support::ProgramResult result = sync();
        if (result.exit_code != 0) ++failed;
      }
    });
  }
  // The runs are joined first, so the reader samples until the last one ends. The flag must be
  // cleared before the reader is joined, or that join would never return.
  for (std::thread& run : runs) run.join();
  running = false;
  reader.join();
  std::printf("80 runs, 2 at a time: %ld samples of INF.SYS and TROQ_WP.NDX, %ld torn\n", samples.load(), torn.load());
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  // With no samples, a torn count of 0 would mean nothing.
  EXPECT_GT(samples.load(), 0);
}

TEST_F(FbbsyncRun, UsageErrors) {
  // In order: no arguments, an option without its value, no output directory, an unknown option,
  // and an output path of 71 characters.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {},
           {"--conf"},
           {"--conf", scratch.at("conf/fbb.conf")},
           {"--bogus", "x", "--out", "y"},
           {"--conf", scratch.at("conf/fbb.conf"), "--out", "/" + std::string(70, 'd')}}) {
    test_support::ProgramRun run;
    run.argv = {test_support::built_program("fbbsync")};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    test_support::ProgramResult result = test_support::run_program(run);
    // Code 2 sets a wrong command line apart from the 1 given for sources that cannot be used.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.errors, "");
  }
}

}  // namespace
}  // namespace fbbsync_test
