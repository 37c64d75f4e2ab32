// korvel, tavold, samapi import and samapi update killed with SIGKILL at random points:
// after every kill the files that brevix reads are the old ones or the complete new
// ones, every lookup still gives the answer of the release in place, and the next run
// of the killed program succeeds.
#include <string>

#include "tests/reliability/release_fixture.h"

namespace reliability {
namespace {

using test_support::ProgramRun;

class CrashSafety : public ReleaseFixture {};

TEST_F(CrashSafety, KorvelKilledLeavesTheOldIndexOrTheWholeNewOne) {
  int length = run_length_ms(tree.korvel_run());
  int interrupted = 0, damaged = 0, leftovers = 0;
  for (int k = 0; k < kills_per_program(); ++k) {
    interrupted += kill_at_random_point(tree.korvel_run(), length);
    std::string context = "korvel kill " + std::to_string(k);
    leftovers += static_cast<int>(tree.stray_files().size());
    Snapshot after = tree.snapshot();
    bool whole = after.count(SAM_INDEX) != 0 && after[SAM_INDEX] == release_a.index;
    damaged += !whole;
    EXPECT_TRUE(whole) << context << ": TROQZIP.DAT is " << (after.count(SAM_INDEX) ? "torn" : "gone");
    EXPECT_EQ(release_in_place({&release_a}), &release_a) << context;
    expect_answers_of(release_a, context);
    must_succeed(tree.korvel_run(), 0);
    EXPECT_EQ(tree.snapshot()[SAM_INDEX], release_a.index) << context << ": rerun";
  }
  report("korvel", kills_per_program(), interrupted, damaged, leftovers);
}

TEST_F(CrashSafety, TavoldKilledLeavesTheOldWhitePagesIndexOrTheWholeNewOne) {
  const std::string index_name = "bbs/SYSTEM/wp/TROQ_WP.NDX";
  std::string index = tree.snapshot()[index_name];
  ASSERT_FALSE(index.empty());
  int length = run_length_ms(tree.tavold_run());
  int interrupted = 0, damaged = 0, leftovers = 0;
  for (int k = 0; k < kills_per_program(); ++k) {
    interrupted += kill_at_random_point(tree.tavold_run(), length);
    std::string context = "tavold kill " + std::to_string(k);
    leftovers += static_cast<int>(tree.stray_files().size());
    Snapshot after = tree.snapshot();
    bool whole = after.count(index_name) != 0 && after[index_name] == index;
    damaged += !whole;
    EXPECT_TRUE(whole) << context << ": TROQ_WP.NDX is " << (after.count(index_name) ? "torn" : "gone");
    expect_answers_of(release_a, context);
    must_succeed(tree.tavold_run(), 1);
    EXPECT_EQ(tree.snapshot()[index_name], index) << context << ": rerun";
  }
  report("tavold", kills_per_program(), interrupted, damaged, leftovers);
}

TEST_F(CrashSafety, ImportKilledLeavesTheOldReleaseOrTheWholeNewOne) {
  int length = run_length_ms(tree.import_run("A", release_a.stamp));
  int interrupted = 0, damaged = 0, leftovers = 0;
  const Release* current = &release_a;
  for (int k = 0; k < kills_per_program(); ++k) {
    const Release* next = current == &release_a ? &release_b : &release_a;
    ProgramRun import = tree.import_run(next == &release_a ? "A" : "B", next->stamp);
    interrupted += kill_at_random_point(import, length);
    std::string context = "import kill " + std::to_string(k) + " towards " + next->stamp;
    leftovers += static_cast<int>(tree.stray_files().size());
    const Release* in_place = release_in_place({current, next});
    damaged += in_place == nullptr;
    ASSERT_NE(in_place, nullptr) << context << ": the callbook files match neither release";
    expect_answers_of(*in_place, context);
    must_succeed(import, 0);
    EXPECT_EQ(release_in_place({next}), next) << context << ": rerun";
    must_succeed(tree.korvel_run(), 0);
    current = next;
  }
  report("samapi import", kills_per_program(), interrupted, damaged, leftovers);
}

TEST_F(CrashSafety, UpdateKilledLeavesTheOldReleaseOrTheWholeUpdatedOne) {
  ProgramRun update = tree.update_run("A", release_u.stamp);
  int length = run_length_ms(update);
  back_to_release_a();
  int interrupted = 0, damaged = 0, leftovers = 0;
  for (int k = 0; k < kills_per_program(); ++k) {
    interrupted += kill_at_random_point(update, length);
    std::string context = "update kill " + std::to_string(k);
    leftovers += static_cast<int>(tree.stray_files().size());
    const Release* in_place = release_in_place({&release_a, &release_u});
    damaged += in_place == nullptr;
    ASSERT_NE(in_place, nullptr) << context << ": the callbook files match neither release";
    expect_answers_of(*in_place, context);
    if (in_place == &release_a) {
      must_succeed(update, 0);
      EXPECT_EQ(release_in_place({&release_u}), &release_u) << context << ": rerun";
    }
    back_to_release_a();
  }
  report("samapi update", kills_per_program(), interrupted, damaged, leftovers);
}

// The daily after the first is applied over a release that is itself a layer over the
// weekly's callbook and store, the files every release of the week shares.
TEST_F(CrashSafety, UpdateOfADailysReleaseKilledLeavesItOrTheWholeNextOne) {
  auto back_to_release_u = [&] {
    back_to_release_a();
    must_succeed(tree.update_run("A", release_u.stamp), 0);
    must_succeed(tree.korvel_run(), 0);
  };
  back_to_release_u();
  ProgramRun update = tree.update_run("A", "REL T 2026-01-06", "tue");
  must_succeed(update, 0);
  const Release release_t = capture_release("REL T 2026-01-06");
  back_to_release_u();
  ASSERT_EQ(release_in_place({&release_u}), &release_u);
  const int length = run_length_ms(update);
  back_to_release_u();
  int interrupted = 0, damaged = 0, leftovers = 0;
  for (int k = 0; k < kills_per_program(); ++k) {
    interrupted += kill_at_random_point(update, length);
    std::string context = "update of U kill " + std::to_string(k);
    leftovers += static_cast<int>(tree.stray_files().size());
    const Release* in_place = release_in_place({&release_u, &release_t});
    damaged += in_place == nullptr;
    ASSERT_NE(in_place, nullptr) << context << ": the callbook files match neither release";
    expect_answers_of(*in_place, context);
    if (in_place == &release_u) {
      must_succeed(update, 0);
      EXPECT_EQ(release_in_place({&release_t}), &release_t) << context << ": rerun";
    }
    back_to_release_u();
  }
  report("samapi update of a daily's release", kills_per_program(), interrupted, damaged, leftovers);
}

}  // namespace
}  // namespace reliability
