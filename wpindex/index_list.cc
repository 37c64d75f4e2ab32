// The white-pages builder's nodes: growth checked by hand (a run out of memory reports
// it and leaves the old index), duplicate detection by hashing, one sort at the end.
#include "wpindex/index_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wpindex {

namespace {

constexpr std::size_t FIRST_NODE_CAPACITY = 1024;
constexpr std::size_t FIRST_SEEN_CAPACITY = 2048;

std::uint64_t hash_callsign(const char* bytes) {
  // FNV-1a over the eight zero-filled bytes.
  std::uint64_t hash = 14695981039346656037ULL;
  for (std::size_t i = 0; i < INDEX_NODE_CALLSIGN_BYTES; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ULL;
  }
  return hash ^ (hash >> 29);
}

}  // namespace

int node_precedes(const IndexNode& a, const IndexNode& b) {
  int order = std::memcmp(a.callsign, b.callsign, INDEX_NODE_CALLSIGN_BYTES);
  if (order != 0) return order < 0 ? 1 : 0;
  return a.record_number > b.record_number ? 1 : 0;
}

IndexList::~IndexList() {
  std::free(nodes_);
  std::free(seen_);
}

int IndexList::grow_nodes() {
  std::size_t capacity = capacity_ == 0 ? FIRST_NODE_CAPACITY : capacity_ + capacity_ / 2;
  void* grown = std::realloc(nodes_, capacity * sizeof(IndexNode));
  if (grown == nullptr) return 0;
  nodes_ = static_cast<IndexNode*>(grown);
  capacity_ = capacity;
  return 1;
}

std::size_t IndexList::seen_slot(const char* callsign_bytes) const {
  std::size_t mask = seen_capacity_ - 1;
  std::size_t slot = static_cast<std::size_t>(hash_callsign(callsign_bytes)) & mask;
  while (seen_[slot] != 0 &&
         std::memcmp(nodes_[seen_[slot] - 1].callsign, callsign_bytes, INDEX_NODE_CALLSIGN_BYTES) != 0) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

int IndexList::grow_seen() {
  std::size_t capacity = seen_capacity_ == 0 ? FIRST_SEEN_CAPACITY : seen_capacity_ * 2;
  auto* grown = static_cast<std::uint32_t*>(std::calloc(capacity, sizeof(std::uint32_t)));
  if (grown == nullptr) return 0;
  std::uint32_t* old = seen_;
  std::size_t old_capacity = seen_capacity_;
  seen_ = grown;
  seen_capacity_ = capacity;
  for (std::size_t i = 0; i < old_capacity; ++i) {
    if (old[i] != 0) seen_[seen_slot(nodes_[old[i] - 1].callsign)] = old[i];
  }
  std::free(old);
  return 1;
}

int IndexList::add(const char* callsign, std::int32_t record_number, int* duplicate) {
  // Node numbers live in the seen set as 32-bit values.
  if (count_ >= UINT32_MAX - 1) return 0;
  if (count_ == capacity_ && grow_nodes() == 0) return 0;
  // At most 3/4 full keeps the probe runs short.
  if ((seen_count_ + 1) * 4 > seen_capacity_ * 3 && grow_seen() == 0) return 0;

  IndexNode& fresh = nodes_[count_];
  std::memset(fresh.callsign, 0, INDEX_NODE_CALLSIGN_BYTES);
  for (std::size_t i = 0; i + 1 < INDEX_NODE_CALLSIGN_BYTES && callsign[i] != '\0'; ++i)
    fresh.callsign[i] = callsign[i];
  fresh.record_number = record_number;

  std::size_t slot = seen_slot(fresh.callsign);
  if (seen_[slot] != 0) {
    *duplicate = 1;
  } else {
    *duplicate = 0;
    seen_[slot] = static_cast<std::uint32_t>(count_ + 1);
    ++seen_count_;
  }
  ++count_;
  return 1;
}

void IndexList::sort_into_index_order() {
  std::free(seen_);
  seen_ = nullptr;
  seen_count_ = 0;
  seen_capacity_ = 0;
  // Record numbers are distinct, so the order is total and no stable sort is needed.
  std::sort(nodes_, nodes_ + count_, [](const IndexNode& a, const IndexNode& b) { return node_precedes(a, b) == 1; });
}

}  // namespace wpindex
