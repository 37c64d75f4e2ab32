// Pass 1 of the zip index builder keeps its pairs in 100 buckets of one small block,
// one bucket per first two zip digits, and appends a bucket to its bucket file
// "TROQ.<n>" in the current directory whenever it fills up.
//
// The block is 100 buckets of 602 bytes; bucket b lies at offset 602 x b:
//   OFFSET  SIZE  FIELD
//        0   600  75 ZipPair slots of 8 bytes, in the bucket files' own encoding
//      600     2  fill count, signed 16-bit little-endian: slots in use, 0 to 74
// A bucket is flushed as soon as its 75th slot is taken, so the fill count never
// stays at 75.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "zipindex/zip_filing.h"
#include "zipindex/zip_pair.h"

namespace zipindex {

constexpr std::int16_t ZIP_BUCKET_SLOTS = 75;
constexpr std::size_t ZIP_BUCKET_SIZE = ZIP_BUCKET_SLOTS * ZIP_PAIR_SIZE + 2;
constexpr std::size_t ZIP_BUCKET_BLOCK_SIZE = ZIP_BUCKET_COUNT * ZIP_BUCKET_SIZE;
static_assert(ZIP_BUCKET_SIZE == 602);
static_assert(ZIP_BUCKET_BLOCK_SIZE == 60200);

// The name of bucket file b: "TROQ." and b in decimal without leading zeros.
std::string bucket_file_name(std::int32_t bucket);

class ZipBucketBlock {
 public:
  // The zero-filled block, or nullptr when the memory is not available.
  static std::unique_ptr<ZipBucketBlock> allocate();

  std::int16_t fill_count(std::int32_t bucket) const;
  ZipPair slot(std::int32_t bucket, std::int16_t index) const;

 private:
  explicit ZipBucketBlock(std::unique_ptr<std::uint8_t[]> bytes) : bytes_(std::move(bytes)) {}
  std::uint8_t* bucket_bytes(std::int32_t bucket) const { return bytes_.get() + ZIP_BUCKET_SIZE * bucket; }
  void set_fill_count(std::int32_t bucket, std::int16_t count);

  friend int add_pair(ZipBucketBlock& block, const char* zip_text, std::int32_t record_number);
  friend int flush_bucket(ZipBucketBlock& block, std::int32_t bucket);

  std::unique_ptr<std::uint8_t[]> bytes_;
};

// Files (zip value, record number) into the bucket of the zip text and flushes the
// bucket when that filled it. Returns 1; a failed flush ends the run.
int add_pair(ZipBucketBlock& block, const char* zip_text, std::int32_t record_number);

// Appends the bucket's pairs to its bucket file and empties it; the file is created
// even when the bucket is empty. Returns 1. A file that cannot be opened ends the run
// with "Cannot open file %s\n", one that cannot be written with "Cannot write file
// %s\n", both on the error stream with exit code 1: pairs lost there would silently
// leave stations out of the index.
int flush_bucket(ZipBucketBlock& block, std::int32_t bucket);

// Removes the bucket files that an interrupted run left behind; appending to them would
// index their pairs a second time.
void remove_bucket_files();

}  // namespace zipindex
