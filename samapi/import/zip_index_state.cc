// Both stamps are read through the readers' own 20-byte line buffer, so the check
// passes exactly when the lookup server would take the index.
#include "samapi/import/zip_index_state.h"

#include "common/version_stamp.h"

namespace samapi::import {

const char* zip_index_state(const std::string& directory, const std::optional<std::string>& stamp) {
  const std::optional<std::string> index_stamp = common::read_stamp_line(directory + "/TROQZIP.DAT");
  if (!index_stamp) return "no zip index";
  return index_stamp == stamp ? "zip index current" : "zip index of another release";
}

bool zip_index_current(const std::string& directory) {
  const std::optional<std::string> stamp = common::read_stamp_line(directory + "/samdb1.dat");
  return stamp && std::string(zip_index_state(directory, stamp)) == "zip index current";
}

}  // namespace samapi::import
