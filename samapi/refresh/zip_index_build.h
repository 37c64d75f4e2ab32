// Gives a staged release its TROQZIP.DAT: korvel, installed beside samapi, runs in the
// stage and reaches it under the configured multiplex id through a registry of its own,
// so the lookups of the live release are never pointed at the stage.
#pragma once

#include <cstdint>
#include <string>

namespace samapi::refresh {

// Runs korvel to its end; false with a message only when it could not be run. Whether
// the index it left is current is for the caller to check: korvel ends with 0 after
// several failures.
bool run_zip_index_build(const std::string& stage, std::uint16_t id, const std::string& scratch_directory,
                         std::string& error);

}  // namespace samapi::refresh
