// Every block carries its usable size in the 8 bytes before it (SQLite asks a block's
// size back, and 8 keeps its blocks 8-byte aligned as it requires). A block inside the
// region is a power of two from 16 bytes to 64 KiB and goes back to its size's free
// list; anything else was the C library's and goes back to it.
#include "samapi/engine/short_run_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace samapi {

namespace {

constexpr std::size_t HEADER = 8;
constexpr int SMALLEST_CLASS = 4;  // 16 bytes
constexpr int LARGEST_CLASS = 16;  // 64 KiB
// A callsign turn asks SQLite for about 300 KiB in all; the region leaves room for a
// turn that walks a few hundred name entries.
constexpr std::size_t REGION_SIZE = 1024 * 1024;

alignas(16) unsigned char region[REGION_SIZE];
std::size_t region_used = 0;
void* free_blocks[LARGEST_CLASS + 1] = {};

int size_class(std::size_t bytes) {
  int size_class = SMALLEST_CLASS;
  while ((std::size_t{1} << size_class) < bytes) ++size_class;
  return size_class;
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
  if (bytes > (std::size_t{1} << LARGEST_CLASS)) return from_library(bytes);
  const int chosen = size_class(bytes);
  if (void* reused = free_blocks[chosen]) {
    std::memcpy(&free_blocks[chosen], reused, sizeof(void*));
    return reused;
  }
  const std::size_t block_size = std::size_t{1} << chosen;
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
  if (bytes > (std::size_t{1} << LARGEST_CLASS)) return requested;
  return 1 << size_class(bytes);
}

int start(void*) { return SQLITE_OK; }
void stop(void*) {}

const sqlite3_mem_methods METHODS = {allocate, release, reallocate, size_of, round_up, start, stop, nullptr};

}  // namespace

const sqlite3_mem_methods* short_run_allocator() { return &METHODS; }

}  // namespace samapi
