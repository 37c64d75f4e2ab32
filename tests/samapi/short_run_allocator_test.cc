// The turn's SQLite allocator: sizes it reports, contents kept across a growth, blocks
// reused once freed, and blocks from the C library once its region is used up.
#include "samapi/engine/short_run_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const sqlite3_mem_methods& methods() { return *samapi::short_run_allocator(); }

TEST(ShortRunAllocator, GivesAtLeastWhatIsAskedAndWhatItsRoundingPromises) {
  for (int asked : {1, 15, 16, 17, 100, 1024, 1025, 4096, 4353, 8192, 8193, 65536, 65537, 300000}) {
    void* block = methods().xMalloc(methods().xRoundup(asked));
    ASSERT_NE(block, nullptr) << asked;
    EXPECT_GE(methods().xSize(block), methods().xRoundup(asked)) << asked;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u) << asked;
    std::memset(block, 0x5A, static_cast<std::size_t>(asked));
    methods().xFree(block);
  }
  EXPECT_EQ(methods().xMalloc(0), nullptr);
  // A page of the cache (4 KiB and SQLite's few hundred bytes about it) is packed close,
  // not rounded to 8 KiB, where it would touch two pages of memory.
  EXPECT_LE(methods().xRoundup(4096 + 264), 4096 + 512);
}

TEST(ShortRunAllocator, GrowingKeepsTheBytesAndAFreedBlockIsGivenAgain) {
  auto* block = static_cast<char*>(methods().xMalloc(20));
  std::memcpy(block, "twenty bytes, kept.", 20);
  auto* grown = static_cast<char*>(methods().xRealloc(block, 5000));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "twenty bytes, kept.");
  EXPECT_EQ(methods().xRealloc(grown, 100), grown);
  methods().xFree(grown);
  EXPECT_EQ(methods().xMalloc(4900), grown);
  methods().xFree(grown);
}

TEST(ShortRunAllocator, OutlivesItsRegion) {
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) {
    blocks.push_back(methods().xMalloc(65536));
    ASSERT_NE(blocks.back(), nullptr) << i;
    std::memset(blocks.back(), i, 65536);
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[65535], i) << i;
  for (void* block : blocks) methods().xFree(block);
}

}  // namespace
