// ZipPair, the (zip value, record number) pair that the zip index builder files into its
// buckets in pass 1 and reads back from the bucket files in pass 2.
//
//   OFFSET  SIZE  FIELD
//        0     4  zip value, signed, little-endian
//        4     4  SAM record number, signed, little-endian
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipindex {

constexpr std::size_t ZIP_PAIR_SIZE = 8;

struct ZipPair {
  std::int32_t zip = 0;
  std::int32_t record_number = 0;
};

void encode_zip_pair(const ZipPair& pair, std::uint8_t* bytes);
ZipPair decode_zip_pair(const std::uint8_t* bytes);

}  // namespace zipindex
