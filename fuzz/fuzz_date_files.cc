// Fuzz target: the three SAM date files and the calendar arithmetic behind the dates
// they give, with a hostile record number.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/date_file_format.h"
#include "common/le_bytes.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/server_installation.h"
#include "server/station_dates.h"

// Input: flags (1 byte; bit 0 puts the installation's stamp and header in front),
// the record number (4 bytes), the rest of the date file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  std::int32_t record_number = common::load_i32(data + 1);
  std::string file;
  if (data[0] & 1) {
    file = fuzz::installation_stamp();
    file.resize(common::DATE_FILE_HEADER_SIZE, '\0');
  }
  file.append(reinterpret_cast<const char*>(data + 5), size - 5);
  fuzz::set_up_server_run();
  fuzz::write_sam_stamp();
  for (const char* name : {"samdbx.dat", "samdbi.dat", "samdbb.dat"})
    fuzz::write_scratch_file(std::string("sam/") + name, file);
  fuzz::run_guarded([&] {
    server::ReleaseStamp release_stamp;
    for (const char* name : {"\\samdbx.dat", "\\samdbi.dat"}) {
      std::uint16_t entry = 0;
      if (server::read_date_entry(release_stamp, name, record_number, entry) == 1) {
        int month = 0;
        int day = 0;
        int year = entry >> 9;
        server::day_of_year_to_date(year, entry & 0x1FF, month, day);
        server::widen_year_forward(year);
        server::widen_year_back(year);
      }
    }
    int birth_day = server::read_birth_day(release_stamp, record_number);
    int month = 0;
    int day = 0;
    server::day_of_year_to_date(data[0] >> 1, birth_day, month, day);
  });
  return 0;
}
