// Listing the stations of a zip code a page at a time.
#include "server/zip_browse.h"

#include "common/callbook_record.h"
#include "common/le_bytes.h"
#include "common/zip_index_format.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "samapi/multiplex/samapi_client.h"
#include "server/callbook_request.h"
#include "server/server_config.h"

namespace server {

namespace {

constexpr std::int32_t LAST_ZIP_CODE = common::ZIP_CODE_COUNT - 1;

bool read_i32(platform::DosFile& file, std::int32_t& value) {
  std::uint8_t bytes[4];
  if (file.read(bytes, sizeof bytes) != sizeof bytes) return false;
  value = common::load_i32(bytes);
  return true;
}

}  // namespace

void print_zip_station(std::int32_t record_number) {
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE];
  callbook_request_or_fail(common::make_get_record_request(common::SELECTOR_BREVIX_RECORD, record_number), reply,
                           sizeof reply);
  common::CallbookRecord record = common::decode_reply_record(reply);
  platform::console_printf("%6s %s %s %s\n", record.callsign, record.first_name, record.middle_initial,
                           record.last_name);
}

std::int16_t list_zip_page(ReleaseStamp& release_stamp, std::int32_t zip_code, std::int16_t page_offset) {
  // Only a damaged state file holds a zip code outside the start table.
  if (zip_code < 0 || zip_code > LAST_ZIP_CODE) return 0;
  auto index = release_stamp.open_file_of_release("\\troqzip.dat");
  if (!index) return 0;
  std::int32_t start = 0;
  if (!index->seek(common::zip_start_entry_offset(zip_code)) || !read_i32(*index, start)) return 0;
  std::int32_t end = 0;
  if (zip_code == LAST_ZIP_CODE || !read_i32(*index, end)) end = record_count();

  std::uint32_t offset = static_cast<std::uint16_t>(page_offset);
  std::int64_t page_size = server_config().zip_page_size;
  std::int64_t printed = 0;
  for (std::int64_t i = static_cast<std::int64_t>(start) + offset; i < end; ++i) {
    if (!index->seek(common::zip_record_entry_offset(i))) return 0;
    std::int32_t record_number = 0;
    // Past the end of the file no later entry can be read either: the list is done.
    if (!read_i32(*index, record_number)) return 0;
    print_zip_station(record_number);
    ++printed;
    ++offset;
    // The end of the group is tested first, so a page that shows the last entry
    // offers no empty page after it.
    if (i + 1 >= end) return 0;
    if (printed >= page_size) {
      if (offset > ZIP_PAGE_OFFSET_LIMIT) return 0;
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(offset));
    }
  }
  return 0;
}

}  // namespace server
