// Fuzz target: the reader of a release's manifest.txt, which the refresh trusts for the
// release's dates and counts, and the gates and plan that compute with what it read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "samapi/import/uls_date.h"
#include "samapi/refresh/refresh_gates.h"
#include "samapi/refresh/refresh_plan.h"
#include "samapi/release/release_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_scratch_file("manifest.txt", data, size);
  fuzz::run_guarded([] {
    const std::optional<samapi::release::ReleaseFacts> facts =
        samapi::release::read_release_facts(fuzz::scratch_directory());
    if (!facts) return;
    samapi::refresh::check_records_kept(*facts, facts, 90);
    samapi::refresh::check_rows_rejected(*facts, 1);
    samapi::refresh::plan_refresh(facts, {"weekly", 20251221}, {{"mon", 20251222}, {"tue", 0}}, 20251229);
    samapi::import::iso_date(facts->weekly_date);
    samapi::import::iso_date(facts->licences_dated);
  });
  return 0;
}
