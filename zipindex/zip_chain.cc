// The chains of pass 2 over a node pool.
#include "zipindex/zip_chain.h"

#include <new>

#include "platform/console.h"
#include "platform/run_end.h"

namespace zipindex {

std::unique_ptr<ZipChains> ZipChains::allocate() {
  std::unique_ptr<ZipChains> chains(new (std::nothrow) ZipChains());
  if (chains) chains->clear();
  return chains;
}

int ZipChains::reserve_nodes(std::size_t node_count) {
  nodes_.reset();
  node_capacity_ = 0;
  node_count_ = 0;
  if (node_count == 0) return 1;
  nodes_.reset(new (std::nothrow) ZipChainNode[node_count]);
  if (!nodes_) return 0;
  node_capacity_ = node_count;
  return 1;
}

void ZipChains::clear() {
  for (std::int32_t chain = 0; chain < ZIP_CHAIN_COUNT; ++chain) {
    heads_[chain] = NO_NODE;
    tails_[chain] = NO_NODE;
  }
  node_count_ = 0;
}

int chain_pair(ZipChains& chains, const ZipPair& pair) {
  if (chains.node_count_ == chains.node_capacity_) {
    platform::console_write("\n\nNot enough memory to run program.\n\n");
    platform::end_run(0);
  }
  const auto index = static_cast<std::int32_t>(chains.node_count_++);
  chains.nodes_[index] = ZipChainNode{pair.record_number, NO_NODE};
  // A bucket file never holds a negative zip value; should one be damaged, its pair
  // joins chain 0 rather than a chain outside the heads.
  const std::int32_t chain = pair.zip < 0 ? 0 : pair.zip % ZIP_CHAIN_COUNT;
  if (chains.heads_[chain] == NO_NODE) {
    chains.heads_[chain] = index;
  } else {
    chains.nodes_[chains.tails_[chain]].next = index;
  }
  chains.tails_[chain] = index;
  return 1;
}

}  // namespace zipindex
