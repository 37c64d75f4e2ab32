// Fuzz target: brevix-session's line assembler over what a node or a telnet client may
// send, in pieces as reads deliver them. However the bytes are cut, the same lines come
// out, each of printable ASCII and no longer than the longest line taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/line_assembler.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> lines_of(const std::vector<std::string_view>& reads) {
  common::LineAssembler assembler;
  std::vector<std::string> lines;
  for (std::string_view read : reads) assembler.feed(read, lines);
  return lines;
}

}  // namespace

// Input: up to five reads, split at the separator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::InputPieces input = fuzz::split_input(data, size);
  std::vector<std::string_view> reads;
  std::string whole;
  for (const std::string& piece : input.pieces) {
    reads.emplace_back(piece);
    whole += piece;
  }
  const std::vector<std::string> lines = lines_of(reads);
  std::vector<std::string_view> bytes;
  for (std::size_t at = 0; at < whole.size(); ++at) bytes.emplace_back(whole.data() + at, 1);
  if (lines_of({whole}) != lines || lines_of(bytes) != lines) std::abort();
  for (const std::string& line : lines) {
    if (line.size() > common::LONGEST_USER_LINE) std::abort();
    for (char c : line) {
      if (c < ' ' || c > '~') std::abort();
    }
  }
  return 0;
}
