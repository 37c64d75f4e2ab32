// One user's turns run at once (a BBS that starts a turn before the last has ended, or
// two sessions of one callsign) while the state file is read over and over: every read
// finds a whole 47-byte record and no turn reports the state file as missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/server_spine/spine_tree.h"

namespace spine_test {
namespace {

constexpr int TURN_THREADS = 8;
constexpr int TURNS_PER_THREAD = 60;

TEST(StateFileConcurrency, ReadersNeverSeeAShortRecord) {
  SpineTree tree;
  std::string menu(47, '\0');
  menu.replace(8, 4, "\xff\xff\xff\xff");
  tree.dir().write("bbs/STATE/N0CALL", menu);
  const std::string state_path = tree.dir().at("bbs/STATE/N0CALL");

  std::atomic<bool> turning{true};
  std::atomic<long> reads{0}, short_reads{0};
  std::thread reader([&] {
    char bytes[64];
    while (turning) {
      int handle = open(state_path.c_str(), O_RDONLY);
      if (handle < 0) {
        ++short_reads;
        continue;
      }
      const ssize_t got = read(handle, bytes, sizeof bytes);
      close(handle);
      ++reads;
      if (got != 47) ++short_reads;
    }
  });
  std::atomic<int> unexpected{0};
  std::vector<std::thread> turns;
  for (int t = 0; t < TURN_THREADS; ++t) {
    turns.emplace_back([&] {
      for (int n = 0; n < TURNS_PER_THREAD; ++n) {
        test_support::ProgramResult result = tree.run({"N0CALL", "1", "0", "0"});
        if (result.exit_code != 1 || result.output != "[E18]\n[E3]\n") ++unexpected;
      }
    });
  }
  for (std::thread& t : turns) t.join();
  turning = false;
  reader.join();

  std::printf("%d concurrent turns, %ld reads of the state file, %ld short\n", TURN_THREADS * TURNS_PER_THREAD,
              reads.load(), short_reads.load());
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(short_reads.load(), 0);
  EXPECT_EQ(unexpected.load(), 0) << "turns that found no whole state record";
  EXPECT_EQ(tree.dir().read("bbs/STATE/N0CALL"), menu);
}

}  // namespace
}  // namespace spine_test
