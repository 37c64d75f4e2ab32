// Byte codec of the 8-byte pair of the bucket files.
#include "zipindex/zip_pair.h"

#include "common/le_bytes.h"

namespace zipindex {

void encode_zip_pair(const ZipPair& pair, std::uint8_t* bytes) {
  common::store_i32(bytes, pair.zip);
  common::store_i32(bytes + 4, pair.record_number);
}

ZipPair decode_zip_pair(const std::uint8_t* bytes) {
  return ZipPair{common::load_i32(bytes), common::load_i32(bytes + 4)};
}

}  // namespace zipindex
