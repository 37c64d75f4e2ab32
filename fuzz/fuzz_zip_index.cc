// Fuzz target: the zip page listing over a hostile TROQZIP.DAT. The 400 KB start table
// is laid out by the harness from a few fuzzed values, so that mutation reaches the
// group bounds and the record list instead of drowning in zero entries.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/le_bytes.h"
#include "common/zip_index_format.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/server_installation.h"
#include "server/server_config.h"
#include "server/zip_browse.h"

// Input, little-endian: zip code (4), page offset (2), page size (1), flags (1), the
// start-table entries of the zip code and of the next one (4 + 4), then the record
// list. Flags: bit 0 writes a foreign stamp, bit 1 cuts the file just after the
// first start-table entry, bit 2 fills the whole start table with the first entry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t FIXED = 16;
  if (size < FIXED) return 0;
  fuzz::ensure_fixture_callbook();
  std::int32_t zip_code = common::load_i32(data);
  std::int16_t page_offset = common::load_i16(data + 4);
  std::int8_t page_size = static_cast<std::int8_t>(data[6]);
  std::uint8_t flags = data[7];

  std::string file(static_cast<std::size_t>(common::ZIP_RECORD_LIST_OFFSET), '\0');
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(file.data());
  common::encode_zip_index_header((flags & 1) ? "OTHER 1999-01-01\r\n" : fuzz::installation_stamp(), bytes);
  std::int32_t table_zip = zip_code >= 0 && zip_code < common::ZIP_CODE_COUNT ? zip_code : 0;
  if (flags & 4) {
    for (std::int32_t z = 0; z < common::ZIP_CODE_COUNT; ++z)
      std::memcpy(bytes + common::zip_start_entry_offset(z), data + 8, 4);
  } else {
    std::memcpy(bytes + common::zip_start_entry_offset(table_zip), data + 8, 4);
    if (table_zip + 1 < common::ZIP_CODE_COUNT)
      std::memcpy(bytes + common::zip_start_entry_offset(table_zip + 1), data + 12, 4);
  }
  if (flags & 2) {
    file.resize(static_cast<std::size_t>(common::zip_start_entry_offset(table_zip) + 4));
  } else {
    file.append(reinterpret_cast<const char*>(data + FIXED), size - FIXED);
  }
  fuzz::set_up_server_run();
  server::server_config().zip_page_size = page_size;
  fuzz::write_scratch_file("sam/TROQZIP.DAT", file);
  fuzz::run_guarded([&] {
    server::ReleaseStamp release_stamp;
    server::list_zip_page(release_stamp, zip_code, page_offset);
  });
  return 0;
}
