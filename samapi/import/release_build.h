// Writes a whole release from its licence store: the winners of the ULS licences and
// the Canadian stations go to the callbook writer, the store itself is kept beside
// them for later updates, and the finished directory is swapped in for the target.
#pragma once

#include <map>
#include <string>

#include "samapi/import/import_report.h"
#include "samapi/import/licence_store.h"

namespace samapi::import {

struct ReleaseOutcome {
  std::int64_t written = 0;
};

// store.stamp holds the stamp text (no line end). Prints the licence account line into
// report_text. False with a message; the target is then untouched.
bool build_release(LicenceStore& store, const std::map<std::string, std::string>& manifest, const std::string& target,
                   std::string& report_text, std::string& error);

}  // namespace samapi::import
