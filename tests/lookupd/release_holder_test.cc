// The daemon's hold on its release: an answer that throws gives its connection back,
// answers on many threads at once each get one, and between answers no lock is held.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lookupd/release_holder.h"
#include "tests/samapi/station_fixtures.h"
#include "tests/support/fixture_callbook.h"

namespace {

class ReleaseHolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("SAMAPI");
    fixture_ = test_support::make_fixture_callbook(scratch_, "sam", samapi_tests::small_callbook());
  }
  test_support::ScratchDir scratch_;
  test_support::FixtureCallbook fixture_;
};

// Whether answer_all ends within a few seconds and a lookup after it runs; a
// connection never given back makes them wait for ever.
bool answers_in_time(
    lookupd::ReleaseHolder& releases, const std::function<void()>& answer_all = [] {}) {
  auto answered = std::async(std::launch::async, [&] {
    answer_all();
    return releases.with_release(
        [](samapi::StationBook& book, const samapi::places::PlaceTables&) { EXPECT_TRUE(book.find("K1AAA")); });
  });
  if (answered.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    std::fprintf(stderr, "an answer waits for a connection that was never given back\n");
    std::abort();  // the waiting thread cannot be joined
  }
  return answered.get();
}

TEST_F(ReleaseHolderTest, AnAnswerThatThrowsGivesItsConnectionBack) {
  lookupd::ReleaseHolder releases(lookupd::DAEMON_CONNECTIONS);
  EXPECT_TRUE(answers_in_time(releases, [&] {
    for (int i = 0; i < 3 * lookupd::DAEMON_CONNECTIONS; ++i) {
      EXPECT_THROW(releases.with_release([](samapi::StationBook&, const samapi::places::PlaceTables&) {
        throw std::runtime_error("answer failed");
      }),
                   std::runtime_error);
    }
  }));
}

TEST_F(ReleaseHolderTest, MoreThreadsThanConnectionsEachGetOneInTurn) {
  lookupd::ReleaseHolder releases(2);
  std::atomic<int> inside{0}, most{0}, answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        releases.with_release([&](samapi::StationBook& book, const samapi::places::PlaceTables&) {
          const int now = ++inside;
          for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
          }
          if (book.find("W9ZZZ")) ++answered;
          --inside;
        });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered, 8 * 200);
  EXPECT_LE(most, 2);
}

TEST_F(ReleaseHolderTest, NoLockIsHeldBetweenAnswers) {
  lookupd::ReleaseHolder releases(lookupd::DAEMON_CONNECTIONS);
  ASSERT_TRUE(answers_in_time(releases));
  const int directory = open(fixture_.sam_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  EXPECT_EQ(flock(directory, LOCK_EX | LOCK_NB), 0) << "a remover of the release would wait for the daemon";
  close(directory);
  // The release stays readable through its open databases once it is removed.
  std::filesystem::remove_all(fixture_.sam_directory);
  EXPECT_TRUE(answers_in_time(releases));
}

}  // namespace
