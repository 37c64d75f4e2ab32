// The one advisory lock: who gets it while another holds it, what a planted link at a
// lock file does, and a builder's exclusive lock giving way to readers' shared ones.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace {

using platform::FileLock;
using platform::LockKind;
using platform::LockWait;

TEST(FileLock, SecondTakerGivesUpOrSharesAsTheKindsAllow) {
  test_support::ScratchDir dir;
  const std::string path = dir.at("run.lock");
  struct Case {
    LockKind first, second;
    bool second_held;
  };
  const Case cases[] = {{LockKind::exclusive, LockKind::exclusive, false},
                        {LockKind::exclusive, LockKind::shared, false},
                        {LockKind::shared, LockKind::exclusive, false},
                        {LockKind::shared, LockKind::shared, true}};
  for (const Case& c : cases) {
    const FileLock first = FileLock::on_lock_file(path, c.first, LockWait::until_free);
    ASSERT_TRUE(first.held());
    const FileLock second = FileLock::on_lock_file(path, c.second, LockWait::not_at_all);
    EXPECT_EQ(second.held(), c.second_held);
    EXPECT_EQ(second.failure(), c.second_held ? 0 : EWOULDBLOCK);
  }
  EXPECT_TRUE(FileLock::on_lock_file(path, LockKind::exclusive, LockWait::not_at_all).held());
}

TEST(FileLock, LinkAtTheLockFileIsNotFollowed) {
  test_support::ScratchDir dir;
  dir.write("elsewhere", "x");
  std::filesystem::create_symlink(dir.at("elsewhere"), dir.at("run.lock"));
  const FileLock lock = FileLock::on_lock_file(dir.at("run.lock"), LockKind::exclusive, LockWait::not_at_all);
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(lock.failure(), ELOOP);
  EXPECT_EQ(dir.read("elsewhere"), "x");
}

TEST(FileLock, DirectoryLockGivesWayToSharedAndMovesWithItsOwner) {
  test_support::ScratchDir dir;
  dir.make_dir("release");
  FileLock builder = FileLock::on_directory(dir.at("release"), LockKind::exclusive, LockWait::until_free);
  ASSERT_TRUE(builder.held());
  EXPECT_FALSE(FileLock::on_directory(dir.at("release"), LockKind::shared, LockWait::not_at_all).held());
  ASSERT_TRUE(builder.change_to(LockKind::shared));
  EXPECT_TRUE(FileLock::on_directory(dir.at("release"), LockKind::shared, LockWait::not_at_all).held());
  EXPECT_FALSE(FileLock::on_directory(dir.at("release"), LockKind::exclusive, LockWait::not_at_all).held());
  FileLock moved = std::move(builder);
  EXPECT_TRUE(moved.held());
  moved = FileLock();
  EXPECT_TRUE(FileLock::on_directory(dir.at("release"), LockKind::exclusive, LockWait::not_at_all).held());
  EXPECT_EQ(FileLock::on_directory(dir.at("none"), LockKind::shared, LockWait::not_at_all).failure(), ENOENT);
}

}  // namespace
