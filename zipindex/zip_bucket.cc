// The bucket block of pass 1 and its flushes to the bucket files.
#include "zipindex/zip_bucket.h"

#include <new>

#include "common/le_bytes.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"

namespace zipindex {

// Holds the (zip value, record number) pairs of pass 1 in memory and spills them to one file per
// bucket. add_pair writes a pair into the next free slot and calls flush_bucket when the last slot
// is taken; flush_bucket appends the used slots to the file and resets the fill count. Because
// files are only appended to, a bucket's pairs keep the order in which they were added, across any
// number of flushes. Leftover files must therefore be removed before the first pair is added.
std::string bucket_file_name(std::int32_t bucket) { return "TROQ." + std::to_string(bucket); }

std::unique_ptr<ZipBucketBlock> ZipBucketBlock::allocate() {
  // The trailing parentheses zero the bytes, which makes every bucket start with a fill count of
  // 0.
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[ZIP_BUCKET_BLOCK_SIZE]());
  if (!bytes) return nullptr;
  return std::unique_ptr<ZipBucketBlock>(new (std::nothrow) ZipBucketBlock(std::move(bytes)));
}

std::int16_t ZipBucketBlock::fill_count(std::int32_t bucket) const {
  // The count sits right behind the slots: bucket 3 starts at 1806, so its count is at 2406.
  return common::load_i16(bucket_bytes(bucket) + ZIP_BUCKET_SLOTS * ZIP_PAIR_SIZE);
}

void ZipBucketBlock::set_fill_count(std::int32_t bucket, std::int16_t count) {
  common::store_i16(bucket_bytes(bucket) + ZIP_BUCKET_SLOTS * ZIP_PAIR_SIZE, count);
}

ZipPair ZipBucketBlock::slot(std::int32_t bucket, std::int16_t index) const {
  return decode_zip_pair(bucket_bytes(bucket) + ZIP_PAIR_SIZE * static_cast<std::size_t>(index));
}

int add_pair(ZipBucketBlock& block, const char* zip_text, std::int32_t record_number) {
  const ZipFiling filing = file_zip_text(zip_text);
  const std::int16_t fill = block.fill_count(filing.bucket);
  encode_zip_pair(ZipPair{filing.zip, record_number},
                  block.bucket_bytes(filing.bucket) + ZIP_PAIR_SIZE * static_cast<std::size_t>(fill));
  block.set_fill_count(filing.bucket, static_cast<std::int16_t>(fill + 1));
  // With 74 slots in use, the pair goes to offset 592 and the count becomes 75, which triggers the
  // flush. Without it, the next pair would land at offset 600, on top of the fill count.
  if (fill + 1 == ZIP_BUCKET_SLOTS) return flush_bucket(block, filing.bucket);
  return 1;
}

int flush_bucket(ZipBucketBlock& block, std::int32_t bucket) {
  const std::string name = bucket_file_name(bucket);
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(name, platform::FileMode::append_binary);
  if (!file) {
    platform::error_printf("Cannot open file %s\n", name.c_str());
    platform::end_run(1);
  }
  const std::size_t size = ZIP_PAIR_SIZE * static_cast<std::size_t>(block.fill_count(bucket));
  bool written = file->write(block.bucket_bytes(bucket), size);
  // A failed close counts as a failed write, since buffered data may reach the disk only then.
  if (!file->close()) written = false;
  if (!written) {
    platform::error_printf("Cannot write file %s\n", name.c_str());
    platform::end_run(1);
  }
  // Resetting the count is enough to empty the bucket; the old pairs stay in the slots until new
  // ones overwrite them.
  block.set_fill_count(bucket, 0);
  return 1;
}

void remove_bucket_files() {
  for (std::int32_t bucket = 0; bucket < ZIP_BUCKET_COUNT; ++bucket) {
    const std::string name = bucket_file_name(bucket);
    if (platform::file_exists(name)) platform::remove_file(name);
  }
}

}  // namespace zipindex
