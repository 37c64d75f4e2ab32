// Fuzz target: the reader of the ISED Canadian amateur list over a hostile file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "samapi/import/canadian_list.h"
#include "samapi/import/import_report.h"
#include "samapi/import/licence_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_scratch_file("amateur_delim.txt", data, size);
  fuzz::run_guarded([] {
    std::string error;
    std::unique_ptr<samapi::import::LicenceStore> store = samapi::import::LicenceStore::create("", error);
    if (!store) return;
    samapi::import::ImportReport report;
    samapi::import::read_canadian_list(fuzz::scratch_path("amateur_delim.txt"), report, *store, error);
    report.summary();
  });
  return 0;
}
