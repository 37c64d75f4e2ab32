// korvel stopped from outside: killed at points spread over both passes, and out of
// room for the index. Either way the earlier TROQZIP.DAT must stay as it was (or be the
// complete new one), and the next run must succeed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "tests/support/fixture_callbook.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/zipindex/zip_index_fixture.h"

namespace {

using test_support::FixtureCallbook;
using test_support::ScratchDir;

constexpr int RECORDS = 50000;

// Starts korvel in the SAM data directory with its output in files beside it. The
// file-size limit, when given, makes writes beyond it fail as on a full disk; a spawn
// cannot set a limit, so a shell that ignores SIGXFSZ (the write then fails with EFBIG
// rather than killing korvel) execs util-linux's prlimit, which sets the limit in bytes
// and execs korvel: the same process, limited before korvel's first write.
void start_korvel(platform::ChildProcess& korvel, const ScratchDir& scratch, const FixtureCallbook& callbook,
                  rlim_t file_size_limit = 0) {
  const std::string program = test_support::built_program("korvel");
  test_support::ProgramRun run;
  run.argv = {program, callbook.sam_directory};
  if (file_size_limit > 0) {
    const std::string limited =
        "trap '' XFSZ && exec /usr/bin/prlimit --fsize=" + std::to_string(file_size_limit) + " -- \"$0\" \"$1\"";
    run.argv = {"/bin/sh", "-c", limited, program, callbook.sam_directory};
  }
  run.working_directory = callbook.sam_directory;
  run.environment = {{"SAMAPI_REGISTRY", callbook.registry_file}, {"SAMAPI", std::nullopt}};
  platform::ChildCommand command = test_support::child_command(run);
  command.output = command.errors = platform::ChildStream::file;
  command.output_file = scratch.at("korvel.out");
  command.errors_file = scratch.at("korvel.err");
  ASSERT_EQ(korvel.start(command), 0);
}

// The exit code of a whole run, or -1 when a signal ended it.
int run_korvel(const ScratchDir& scratch, const FixtureCallbook& callbook, rlim_t file_size_limit = 0) {
  platform::ChildProcess korvel;
  start_korvel(korvel, scratch, callbook, file_size_limit);
  return korvel.wait();
}

std::vector<std::string> zip_texts_for(int count) {
  std::vector<std::string> zips;
  for (int r = 0; r < count; ++r) {
    char zip[8];
    std::snprintf(zip, sizeof zip, "%05d", (r * 7919) % 100000);
    zips.push_back(zip);
  }
  return zips;
}

class KorvelInterrupted : public ::testing::Test {
 protected:
  void SetUp() override {
    callbook_ = test_support::make_fixture_callbook(
        scratch_, "sam", zipindex_test::stations_with_zips(zip_texts_for(RECORDS)), "OLD RELEASE\r\n");
    // The kill points are fractions of korvel's own work: the time a run takes to start
    // and end without work (an emulator's start-up, under qemu most of a run) is left out.
    auto started = std::chrono::steady_clock::now();
    test_support::ProgramRun help;
    help.argv = {test_support::built_program("korvel"), "--help"};
    ASSERT_EQ(test_support::run_program(help).exit_code, 0);
    const auto start_up = std::chrono::steady_clock::now() - started;
    started = std::chrono::steady_clock::now();
    ASSERT_EQ(run_korvel(scratch_, callbook_), 0);
    full_run_ = std::max(std::chrono::steady_clock::now() - started - start_up, start_up / 10);
    old_index_ = scratch_.read("sam/TROQZIP.DAT");
    scratch_.write("sam/samdb1.dat", "NEW RELEASE\r\n");
  }

  std::string index() const { return scratch_.read("sam/TROQZIP.DAT"); }

  ScratchDir scratch_;
  FixtureCallbook callbook_;
  std::chrono::steady_clock::duration full_run_{};
  std::string old_index_;
};

TEST_F(KorvelInterrupted, KilledAnywhereLeavesTheOldIndexOrTheCompleteNewOne) {
  ASSERT_EQ(old_index_.size(), 400144u + 4u * RECORDS);
  std::string new_index = old_index_;
  new_index.replace(0, 13, "NEW RELEASE\r\n");

  // Pass 1 is most of a run; pass 2 is found by its first deleted bucket file (while
  // the last one, written only in pass 1, is there) and killed a little later each time.
  struct KillPoint {
    bool in_pass_2;
    double delay_in_runs;
  };
  const KillPoint points[] = {{false, 0.05}, {false, 0.25}, {false, 0.5}, {true, 0.0},
                              {true, 0.02},  {true, 0.05},  {true, 0.1},  {true, 0.2}};
  int killed_in_pass_2 = 0;
  for (const KillPoint& point : points) {
    scratch_.write("sam/TROQZIP.DAT", old_index_);
    for (int bucket = 0; bucket < 100; ++bucket)
      std::filesystem::remove(scratch_.at("sam/TROQ." + std::to_string(bucket)));
    platform::ChildProcess korvel;
    start_korvel(korvel, scratch_, callbook_);
    if (point.in_pass_2) {
      const auto give_up = std::chrono::steady_clock::now() + 20 * full_run_;
      while (!(scratch_.exists("sam/TROQ.99") && !scratch_.exists("sam/TROQ.0")) &&
             std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
    }
    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(full_run_ * point.delay_in_runs));
    korvel.kill_now();
    const bool killed = korvel.wait() == -1;
    if (killed && point.in_pass_2) ++killed_in_pass_2;
    const std::string left = index();
    EXPECT_TRUE(left == old_index_ || left == new_index)
        << "killed " << (point.in_pass_2 ? "in pass 2 " : "") << point.delay_in_runs << " of a run in";
  }
  EXPECT_GE(killed_in_pass_2, 2) << "pass 2 was too quick to interrupt";

  // The next run starts among whatever the last kill left behind.
  ASSERT_EQ(run_korvel(scratch_, callbook_), 0);
  EXPECT_EQ(index(), new_index);
  for (const auto& entry : std::filesystem::directory_iterator(callbook_.sam_directory)) {
    EXPECT_NE(entry.path().filename().string().rfind("TROQ.", 0), 0u) << entry.path();
    EXPECT_NE(entry.path().filename(), "TROQZIP.TMP");
    EXPECT_NE(entry.path().filename().string().rfind("TROQZIP.DAT.new-", 0), 0u) << entry.path();
  }
}

TEST_F(KorvelInterrupted, IndexThatCannotBeWrittenWholeFailsAndKeepsTheOldOne) {
  // Room for the bucket files (8 bytes a record) but not for the new index.
  ASSERT_EQ(run_korvel(scratch_, callbook_, 8 * RECORDS + 1000), 1);
  EXPECT_EQ(scratch_.read("korvel.err"), "Cannot write file TROQZIP.DAT\n");
  EXPECT_EQ(index(), old_index_);
  EXPECT_FALSE(scratch_.exists("sam/TROQZIP.TMP"));
}

}  // namespace
