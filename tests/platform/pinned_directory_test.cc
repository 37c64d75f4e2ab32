// Tests of pinning a directory that is replaced whole while a run reads it: reads keep
// coming from the pinned release, and its removal waits for the run to let go of it.
#include "platform/pinned_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/dos_file.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ScopedEnvironment;

std::string first_line(const std::string& path) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::read_binary);
  char line[40] = {};
  if (!file || !file->read_line(line, sizeof line)) return "(none)";
  return line;
}

// Two releases: the live one in SAM, the next beside it, as a release swap leaves them.
class PinnedDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.write("bbs/SAM/samdb1.dat", "RELEASE A\r\n");
    scratch_.write("bbs/SAM/samdbx.dat", "A DATES\n");
    scratch_.write("bbs/SAM.new/samdb1.dat", "RELEASE B\r\n");
    scratch_.write("bbs/SAM.new/samdbx.dat", "B DATES\n");
  }
  void TearDown() override { platform::release_pinned_directory(); }

  void swap_releases() {
    ASSERT_EQ(renameat2(AT_FDCWD, scratch_.at("bbs/SAM.new").c_str(), AT_FDCWD, scratch_.at("bbs/SAM").c_str(),
                        RENAME_EXCHANGE),
              0);
  }

  test_support::ScratchDir scratch_;
};

TEST_F(PinnedDirectory, ReadsComeFromThePinnedReleaseAfterASwap) {
  ScopedEnvironment drive("DOS_DRIVE_C", scratch_.at("bbs"));
  ASSERT_TRUE(platform::pin_directory("C:\\SAM"));
  swap_releases();
  // Through the DOS path and through the host path alike, names matched without case.
  EXPECT_EQ(first_line("C:\\SAM\\SAMDB1.DAT"), "RELEASE A\r\n");
  EXPECT_EQ(first_line(scratch_.at("bbs/SAM") + "/samdbx.dat"), "A DATES\n");

  platform::release_pinned_directory();
  EXPECT_EQ(first_line("C:\\SAM\\samdb1.dat"), "RELEASE B\r\n");
}

// The drive reaches the release through a link: paths by the real name reach the pinned
// release too.
TEST_F(PinnedDirectory, ThePinHoldsForTheRealPathBehindALink) {
  ASSERT_EQ(symlink(scratch_.at("bbs").c_str(), scratch_.at("linked").c_str()), 0);
  ScopedEnvironment drive("DOS_DRIVE_C", scratch_.at("linked"));
  ASSERT_TRUE(platform::pin_directory("C:\\sam"));
  swap_releases();
  EXPECT_EQ(first_line(scratch_.at("bbs/SAM") + "/samdb1.dat"), "RELEASE A\r\n");
  EXPECT_EQ(first_line("C:\\SAM\\SAMDB1.DAT"), "RELEASE A\r\n");
}

TEST_F(PinnedDirectory, RemovalOfAReplacedReleaseWaitsForTheRunHoldingIt) {
  ASSERT_TRUE(platform::pin_directory(scratch_.at("bbs/SAM")));
  swap_releases();
  const std::string replaced = scratch_.at("bbs/SAM.new");  // release A, still pinned
  std::atomic<bool> removed{false};
  std::thread remover([&] { removed = platform::remove_released_directory(replaced, 30); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(removed);
  EXPECT_EQ(first_line(scratch_.at("bbs/SAM") + "/samdb1.dat"), "RELEASE A\r\n");

  platform::release_pinned_directory();
  remover.join();
  EXPECT_TRUE(removed);
  EXPECT_FALSE(fs::exists(replaced));
  EXPECT_EQ(first_line(scratch_.at("bbs/SAM") + "/samdb1.dat"), "RELEASE B\r\n");
}

TEST_F(PinnedDirectory, ADirectoryThatCannotBeOpenedIsNotPinned) {
  EXPECT_FALSE(platform::pin_directory(scratch_.at("bbs/NONE")));
  EXPECT_FALSE(platform::pin_directory(scratch_.at("bbs/SAM/samdb1.dat")));
  EXPECT_EQ(first_line(scratch_.at("bbs/SAM") + "/samdb1.dat"), "RELEASE A\r\n");
}

}  // namespace
