// Fuzz target: the callbook engine's request handler over a small fixture callbook,
// with hostile request bytes of any length and any reply size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/le_bytes.h"
#include "fuzz/server_installation.h"
#include "samapi/engine/engine.h"

// Input: the reply size (2 bytes), then the request. Both buffers are exactly as long
// as given, so a read or write past either is caught.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<samapi::Engine> engine = [] {
    fuzz::ensure_fixture_callbook();
    return samapi::Engine::open(fuzz::sam_directory());
  }();
  if (!engine || size < 2) return 0;
  std::size_t reply_size = common::load_u16(data) % 1024;
  std::vector<std::uint8_t> request(data + 2, data + size);
  std::vector<std::uint8_t> reply(reply_size);
  engine->answer(request.data(), request.size(), reply.data(), reply.size());
  return 0;
}
