// Pass 2 of the zip index builder links the pairs of one bucket file into 1000 chains,
// one per zip value modulo 1000, each keeping the order of the file (ascending record
// numbers), so that the bucket's groups can be written zip code by zip code.
//
// ZipChainNode, 8 bytes: the record number and the index of the next node of its
// chain, NO_NODE at the tail. The nodes of one bucket file come from one pool sized
// from the file, so a node costs 8 bytes and no allocation of its own; the chain heads
// (and the tails, which spare a walk to the end of a chain for every pair) are 4,000
// bytes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zipindex/zip_pair.h"

namespace zipindex {

constexpr std::int32_t ZIP_CHAIN_COUNT = 1000;
constexpr std::int32_t NO_NODE = -1;

struct ZipChainNode {
  std::int32_t record_number = 0;
  std::int32_t next = NO_NODE;
};
static_assert(sizeof(ZipChainNode) == 8);

class ZipChains {
 public:
  // Empty chain heads, or nullptr when the memory is not available.
  static std::unique_ptr<ZipChains> allocate();

  // Makes room for node_count nodes, dropping earlier ones; 0 when the memory is not
  // available.
  int reserve_nodes(std::size_t node_count);

  std::int32_t head(std::int32_t chain) const { return heads_[chain]; }
  const ZipChainNode& node(std::int32_t index) const { return nodes_[index]; }

  // Empties every chain; the nodes stay reserved.
  void clear();

 private:
  ZipChains() = default;
  friend int chain_pair(ZipChains& chains, const ZipPair& pair);

  std::int32_t heads_[ZIP_CHAIN_COUNT];
  std::int32_t tails_[ZIP_CHAIN_COUNT];
  std::unique_ptr<ZipChainNode[]> nodes_;
  std::size_t node_capacity_ = 0;
  std::size_t node_count_ = 0;
};

// Links the pair's record number behind the last node of chain (zip value modulo 1000).
// Returns 1; no node left ends the run with "\n\nNot enough memory to run program.\n\n".
int chain_pair(ZipChains& chains, const ZipPair& pair);

}  // namespace zipindex
