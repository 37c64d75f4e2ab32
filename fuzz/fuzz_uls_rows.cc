// Fuzz target: the FCC ULS readers (header, amateur and entity rows, with their joins
// of broken records and repairs of stray separators) over three hostile files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "samapi/import/byte_source.h"
#include "samapi/import/import_report.h"
#include "samapi/import/licence_store.h"
#include "samapi/import/uls_reader.h"

// Input: HD.dat, the separator, AM.dat, the separator, EN.dat; the last byte's low bit
// keeps inactive licences too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputPieces input = fuzz::split_input(data, size);
  std::filesystem::create_directories(fuzz::scratch_path("uls"));
  fuzz::write_scratch_file("uls/HD.dat", input.pieces[0]);
  fuzz::write_scratch_file("uls/AM.dat", input.pieces[1]);
  fuzz::write_scratch_file("uls/EN.dat", input.pieces[2]);
  bool include_inactive = size > 0 && (data[size - 1] & 1);
  fuzz::run_guarded([&] {
    std::string error;
    std::unique_ptr<samapi::import::SourceFiles> files =
        samapi::import::open_source_files(fuzz::scratch_path("uls"), error);
    if (!files) return;
    std::unique_ptr<samapi::import::LicenceStore> store = samapi::import::LicenceStore::create("", error);
    if (!store) return;
    samapi::import::ImportReport report;
    samapi::import::UlsSet set;
    samapi::import::UlsReadOptions options;
    options.include_inactive = include_inactive;
    samapi::import::read_uls_set(*files, options, report, *store, set, error);
    report.summary();
  });
  return 0;
}
