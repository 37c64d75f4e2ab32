// Fuzz target: the reader of the ISED Canadian amateur list over a hostile file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/import/canadian_list.h"
#include "samapi/import/import_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_scratch_file("amateur_delim.txt", data, size);
  fuzz::run_guarded([] {
    samapi::import::ImportReport report;
    std::vector<samapi::StationEntry> stations;
    std::string error;
    samapi::import::read_canadian_list(fuzz::scratch_path("amateur_delim.txt"), report, stations, error);
    report.summary();
  });
  return 0;
}
