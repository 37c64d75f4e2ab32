// Writing TROQZIP.DAT from the bucket files. Each bucket's groups are gathered in small
// fixed buffers and written in runs; the resulting bytes are those of writing every
// entry and record number with a seek and a 4-byte write of its own.
#include "zipindex/index_file.h"

#include <cstring>
#include <string>

#include "common/le_bytes.h"
#include "common/zip_index_format.h"
#include "platform/console.h"
#include "platform/run_end.h"
#include "zipindex/zip_bucket.h"
#include "zipindex/zip_filing.h"

namespace zipindex {

namespace {

// Turns the bucket files of pass 1 into the finished zip index. The header and a zeroed start
// table are written first; then each bucket file is read into chains, its record numbers are
// appended at the end of the index, and its part of the start table is filled in by seeking back.
// One ZipIndexBuild carries the open temporary file and the running entry count through all
// buckets, and the commit comes only after the last one.
constexpr std::size_t PAIRS_PER_READ = 512;
constexpr std::size_t RECORD_NUMBERS_PER_WRITE = 1024;

// A failed write must not leave a broken index: the temporary file goes, the earlier
// TROQZIP.DAT stays, and the run ends as a failure.
[[noreturn]] void abandon_index_file(ZipIndexBuild& build) {
  build.replacement.reset();
  platform::error_printf("Cannot write file %s\n", ZIP_INDEX_FILE_NAME);
  platform::end_run(1);
}

void write_or_abandon(ZipIndexBuild& build, const void* bytes, std::size_t size) {
  if (!build.replacement->file().write(bytes, size)) abandon_index_file(build);
}

// Reads a bucket file's pairs into the chains, up to the first short read.
void chain_bucket_file(platform::DosFile& bucket_file, ZipChains& chains) {
  std::uint8_t bytes[PAIRS_PER_READ * ZIP_PAIR_SIZE];
  for (;;) {
    const std::size_t got = bucket_file.read(bytes, sizeof bytes);
    const std::size_t pairs = got / ZIP_PAIR_SIZE;
    for (std::size_t i = 0; i < pairs; ++i) chain_pair(chains, decode_zip_pair(bytes + ZIP_PAIR_SIZE * i));
    // A short read marks the end of the file. The division above has already dropped a trailing
    // piece smaller than a pair.
    if (got < sizeof bytes) return;
  }
}

}  // namespace

ZipIndexBuild create_index_file(const VersionStamp& stamp) {
  ZipIndexBuild build;
  build.replacement = platform::FileReplacement::begin(ZIP_INDEX_FILE_NAME);
  if (!build.replacement) {
    platform::error_write("Cannot open fileTROQZIP.DAT\n");
    platform::end_run(1);
  }
  std::uint8_t header[common::ZIP_INDEX_HEADER_SIZE];
  common::encode_zip_index_header(stamp.text, header);
  write_or_abandon(build, header, sizeof header);
  // The table has to take up its full space now, because the record numbers are appended behind it
  // before its entries are known.
  const std::uint8_t zero_entries[4 * ZIP_CODES_PER_BUCKET] = {};
  for (std::int32_t bucket = 0; bucket < ZIP_BUCKET_COUNT; ++bucket) {
    write_or_abandon(build, zero_entries, sizeof zero_entries);
  }
  return build;
}

int write_bucket_groups(ZipIndexBuild& build, ZipChains& chains, std::int32_t bucket) {
  std::uint8_t start_entries[4 * ZIP_CODES_PER_BUCKET];
  std::uint8_t record_numbers[4 * RECORD_NUMBERS_PER_WRITE];
  std::size_t pending = 0;
  // The previous bucket left the file position inside the start table, so appending without this
  // seek would overwrite later start entries.
  if (!build.replacement->file().seek_to_end()) abandon_index_file(build);
  for (std::int32_t chain = 0; chain < ZIP_CODES_PER_BUCKET; ++chain) {
    // An entry is the number of record numbers written before its group, counted over all buckets
    // so far. If the count stands at 500 and chains 0, 1 and 2 hold two, no and one nodes, their
    // entries are 500, 502 and 502, and the count ends at 503.
    common::store_i32(start_entries + 4 * chain, build.entry_count);
    for (std::int32_t node = chains.head(chain); node != NO_NODE; node = chains.node(node).next) {
      common::store_i32(record_numbers + 4 * pending, chains.node(node).record_number);
      ++build.entry_count;
      if (++pending == RECORD_NUMBERS_PER_WRITE) {
        write_or_abandon(build, record_numbers, sizeof record_numbers);
        pending = 0;
      }
    }
  }
  // Writes the remainder that did not fill the buffer. It must go out before the seek below, while
  // the position is still at the end of the file.
  write_or_abandon(build, record_numbers, 4 * pending);
  // Bucket 12 starts at the entry of zip code 12000, and its thousand entries go out in one write.
  const std::int64_t start_entries_at = common::zip_start_entry_offset(ZIP_CODES_PER_BUCKET * bucket);
  if (!build.replacement->file().seek(start_entries_at)) abandon_index_file(build);
  write_or_abandon(build, start_entries, sizeof start_entries);
  chains.clear();
  return 1;
}

void build_index_file(const VersionStamp& stamp) {
  ZipIndexBuild build = create_index_file(stamp);
  for (std::int32_t bucket = 0; bucket < ZIP_BUCKET_COUNT; ++bucket) {
    platform::console_printf("%2d %% Complete\r", bucket);
    const std::string name = bucket_file_name(bucket);
    std::unique_ptr<platform::DosFile> bucket_file = platform::DosFile::open(name, platform::FileMode::read_binary);
    // The value -1 lets one check cover both a file that did not open and a length that could not
    // be obtained.
    const std::int64_t length = bucket_file ? bucket_file->length() : -1;
    if (length < 0) {
      platform::error_printf("Cannot open file %s\n", name.c_str());
      platform::end_run(1);
    }
    std::unique_ptr<ZipChains> chains = ZipChains::allocate();
    if (!chains) {
      platform::console_write("\n\nNot enough memory\n\n");
      platform::end_run(1);
    }
    // The pool is sized from the file length, so 6000 bytes reserve 750 nodes. This has to precede
    // the chaining, since chain_pair ends the run when no node is left.
    if (!chains->reserve_nodes(static_cast<std::size_t>(length) / ZIP_PAIR_SIZE)) {
      platform::console_write("\n\nNot enough memory to run program.\n\n");
      platform::end_run(0);
    }
    chain_bucket_file(*bucket_file, *chains);
    write_bucket_groups(build, *chains, bucket);
    bucket_file.reset();
    chains.reset();
    // The bucket file is deleted only once its groups are written, and after its handle has been
    // released.
    platform::remove_file(name);
  }
  if (!build.replacement->commit()) abandon_index_file(build);
}

}  // namespace zipindex
