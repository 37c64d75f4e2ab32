// Every block carries its usable size in the 8 bytes before it (SQLite asks a block's
// size back, and 8 keeps its blocks 8-byte aligned as it requires). A block inside the
// region is a multiple of 16 bytes up to 1 KiB, where nearly all of SQLite's requests
// fall, a multiple of 256 bytes up to 8 KiB, or a power of two up to 64 KiB, and goes
// back to its size's free list; anything else was the C library's and goes back to it.
// The fine sizes keep the pages a turn touches few: each new page of memory costs a
// page fault. A page of the callbook's cache asks for a little more than 4 KiB; in a
// block of 8 KiB each would touch two pages of memory, packed at 256 bytes near one.
#include "samapi/engine/short_run_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace samapi {

namespace {

constexpr std::size_t HEADER = 8;
constexpr std::size_t FINE_STEP = 16;
constexpr std::size_t FINE_LIMIT = 1024;              // sizes to here go in steps of 16
constexpr int FINE_CLASSES = FINE_LIMIT / FINE_STEP;  // classes 1 to 64
constexpr std::size_t PAGE_STEP = 256;
constexpr std::size_t PAGE_LIMIT = 8192;  // and from there to here in steps of 256
constexpr int PAGE_CLASSES = static_cast<int>((PAGE_LIMIT - FINE_LIMIT) / PAGE_STEP);
constexpr int PAGE_LIMIT_POWER = 13;  // PAGE_LIMIT as a power of two
constexpr int LARGEST_POWER = 16;     // 64 KiB, the largest block
constexpr std::size_t LARGEST_BLOCK = std::size_t{1} << LARGEST_POWER;
// and one per power above PAGE_LIMIT, with room for the class numbers starting at 1
constexpr int CLASSES = FINE_CLASSES + PAGE_CLASSES + LARGEST_POWER - PAGE_LIMIT_POWER + 1;
static_assert(std::size_t{1} << PAGE_LIMIT_POWER == PAGE_LIMIT);
// A callsign turn asks SQLite for about 300 KiB in all; the region leaves room for a
// turn that walks a few hundred name entries.
constexpr std::size_t REGION_SIZE = 1024 * 1024;

alignas(16) unsigned char region[REGION_SIZE];
std::size_t region_used = 0;
void* free_blocks[CLASSES] = {};

// The class of a request of bytes (at most LARGEST_BLOCK) and the size of its blocks.
int size_class(std::size_t bytes) {
  if (bytes <= FINE_LIMIT) return static_cast<int>((bytes + FINE_STEP - 1) / FINE_STEP);
  if (bytes <= PAGE_LIMIT) return FINE_CLASSES + static_cast<int>((bytes - FINE_LIMIT + PAGE_STEP - 1) / PAGE_STEP);
  int power = PAGE_LIMIT_POWER + 1;
  while ((std::size_t{1} << power) < bytes) ++power;
  return FINE_CLASSES + PAGE_CLASSES + power - PAGE_LIMIT_POWER;
}

std::size_t block_size_of(int size_class) {
  if (size_class <= FINE_CLASSES) return static_cast<std::size_t>(size_class) * FINE_STEP;
  if (size_class <= FINE_CLASSES + PAGE_CLASSES) {
    return FINE_LIMIT + static_cast<std::size_t>(size_class - FINE_CLASSES) * PAGE_STEP;
  }
  return std::size_t{1} << (size_class - FINE_CLASSES - PAGE_CLASSES + PAGE_LIMIT_POWER);
}

bool in_region(const void* block) {
  const auto* byte = static_cast<const unsigned char*>(block);
  return byte >= region && byte < region + REGION_SIZE;
}

std::uint64_t usable_size(const void* block) {
  std::uint64_t size;
  std::memcpy(&size, static_cast<const unsigned char*>(block) - HEADER, sizeof size);
  return size;
}

void* with_header(unsigned char* base, std::uint64_t size) {
  std::memcpy(base, &size, sizeof size);
  return base + HEADER;
}

void* from_library(std::size_t bytes) {
  auto* base = static_cast<unsigned char*>(std::malloc(bytes + HEADER));
  return base == nullptr ? nullptr : with_header(base, bytes);
}

void* allocate(int requested) {
  if (requested <= 0) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(requested);
  if (bytes > LARGEST_BLOCK) return from_library(bytes);
  const int chosen = size_class(bytes);
  if (void* reused = free_blocks[chosen]) {
    std::memcpy(&free_blocks[chosen], reused, sizeof(void*));
    return reused;
  }
  const std::size_t block_size = block_size_of(chosen);
  if (region_used + HEADER + block_size > REGION_SIZE) return from_library(block_size);
  void* block = with_header(region + region_used, block_size);
  region_used += HEADER + block_size;
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  if (!in_region(block)) {
    std::free(static_cast<unsigned char*>(block) - HEADER);
    return;
  }
  const int chosen = size_class(usable_size(block));
  std::memcpy(block, &free_blocks[chosen], sizeof(void*));
  free_blocks[chosen] = block;
}

int size_of(void* block) { return block == nullptr ? 0 : static_cast<int>(usable_size(block)); }

void* reallocate(void* block, int requested) {
  if (block == nullptr) return allocate(requested);
  if (requested <= size_of(block)) return block;
  void* moved = allocate(requested);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, static_cast<std::size_t>(size_of(block)));
  release(block);
  return moved;
}

int round_up(int requested) {
  if (requested <= 0) return requested;
  const std::size_t bytes = static_cast<std::size_t>(requested);
  if (bytes > LARGEST_BLOCK) return requested;
  return static_cast<int>(block_size_of(size_class(bytes)));
}

int start(void*) { return SQLITE_OK; }
void stop(void*) {}

const sqlite3_mem_methods METHODS = {allocate, release, reallocate, size_of, round_up, start, stop, nullptr};

}  // namespace

const sqlite3_mem_methods* short_run_allocator() { return &METHODS; }

}  // namespace samapi
