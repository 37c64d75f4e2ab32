// The in-memory index of the white-pages index builder: one small node per North
// American record, a set of the callsigns met so far for the duplicate report, and one
// sort into index order at the end.
//
// The nodes are kept in reading order while the data file is read and sorted once,
// which gives the same order as inserting each node in front of the first node whose
// callsign is greater or equal (equal callsigns: the later record first), without the
// walk from the head that would make the run quadratic.
//
// IndexNode, 12 bytes:
//   OFFSET  SIZE  CONTENT
//        0     7  callsign text and terminator, zero bytes after it
//        7     1  zero
//        8     4  record number (host order; it is only written out by the codec)
#pragma once

#include <cstddef>
#include <cstdint>

namespace wpindex {

constexpr std::size_t INDEX_NODE_CALLSIGN_BYTES = 8;

struct IndexNode {
  // Zero-filled past the terminator, so that comparing all eight bytes as unsigned
  // bytes orders the texts byte-wise with a prefix first.
  char callsign[INDEX_NODE_CALLSIGN_BYTES];
  std::int32_t record_number;
};
static_assert(sizeof(IndexNode) == 12, "one node per record kept must stay small");

// 1 when a sorts before b in index order: callsign ascending, then record number
// descending.
int node_precedes(const IndexNode& a, const IndexNode& b);

class IndexList {
 public:
  IndexList() = default;
  ~IndexList();
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;

  // Adds a node for a callsign text of at most 6 characters. Returns 1, with
  // *duplicate set to 1 when an equal callsign was added before (else 0); returns 0,
  // the list unchanged, when memory is exhausted.
  int add(const char* callsign, std::int32_t record_number, int* duplicate);

  // Releases the set of callsigns met and sorts the nodes into index order. No node
  // may be added afterwards.
  void sort_into_index_order();

  std::size_t size() const { return count_; }
  const IndexNode& node(std::size_t i) const { return nodes_[i]; }

 private:
  int grow_nodes();
  int grow_seen();
  // Slot of the callsign in the seen set: the slot holding it, or the empty slot
  // where it would go.
  std::size_t seen_slot(const char* callsign_bytes) const;

  IndexNode* nodes_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  // Open addressing over node numbers plus one; 0 marks an empty slot. Only the first
  // node of each callsign enters, so its size follows the distinct callsigns.
  std::uint32_t* seen_ = nullptr;
  std::size_t seen_count_ = 0;
  std::size_t seen_capacity_ = 0;  // a power of two, or 0
};

}  // namespace wpindex
