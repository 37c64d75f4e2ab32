// The walk of the callbook in pass 1.
#include "zipindex/distribute_records.h"

#include <cstdint>

#include "common/le_bytes.h"
#include "platform/console.h"
#include "platform/run_end.h"
#include "samapi/multiplex/samapi_client.h"

namespace zipindex {

namespace {

// Fetches the callbook record by record over SAMAPI and deals the records out to buckets by their
// zip text. The count is requested first because it bounds the loop and paces the progress line.
// Pairs gather in the caller's block, where add_pair flushes a bucket as it fills, and a closing
// sweep flushes what remains.
std::int32_t callbook_record_count() {
  std::uint8_t reply[common::SAMAPI_SHORT_REPLY_SIZE];
  samapi::samapi_call(common::make_record_count_request(), reply, sizeof reply);
  return common::load_i32(reply + common::REPLY_DATA_OFFSET);
}

}  // namespace

void distribute_records(ZipBucketBlock& block) {
  const std::int32_t count = callbook_record_count();
  const std::int32_t step = count / 100;
  std::int32_t threshold = step;
  int percent = 0;
  platform::console_printf("%2d %% Complete\r", percent);
  for (std::int32_t record_number = 0; record_number < count; ++record_number) {
    std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE];
    const std::uint8_t status = samapi::samapi_call(
        common::make_get_record_request(common::SELECTOR_KORVEL_RECORD, record_number), reply, sizeof reply);
    if (status >= common::REPLY_STATUS_REFUSED) {
      platform::console_write("\n\nBig error!! Goodnight Irene.\n\n");
      platform::end_run(1);
    }
    // With 1000 records the step is 10: record 11 shows 1 %, record 21 shows 2 %, and record 991
    // brings the last change, to 99 %.
    if (record_number > threshold) {
      ++percent;
      platform::console_printf("%2d %% Complete\r", percent);
      threshold += step;
    }
    // The six bytes of the zip text need not be terminated.
    char zip_text[7];
    common::load_text(zip_text, reply + common::REPLY_DATA_OFFSET + common::CALLBOOK_ZIP_TEXT_OFFSET, sizeof zip_text);
    add_pair(block, zip_text, record_number);
  }
  // Pass 2 ends the run when a bucket file cannot be opened, so empty buckets are flushed too,
  // which creates their files.
  for (std::int32_t bucket = 0; bucket < ZIP_BUCKET_COUNT; ++bucket) flush_bucket(block, bucket);
}

}  // namespace zipindex
