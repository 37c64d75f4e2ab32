// Both stamps are read through the readers' own 20-byte line buffer, so the check
// passes exactly when the lookup server would take the index.
#include "samapi/import/zip_index_state.h"

#include "common/version_stamp.h"

namespace samapi::import {

namespace {

enum class ZipIndexFit { missing, current, other_release };

ZipIndexFit zip_index_fit(const std::string& directory, const std::optional<std::string>& stamp) {
  const std::optional<std::string> index_stamp = common::read_stamp_line(directory + "/TROQZIP.DAT");
  if (!index_stamp) return ZipIndexFit::missing;
  return index_stamp == stamp ? ZipIndexFit::current : ZipIndexFit::other_release;
}

}  // namespace

const char* zip_index_state(const std::string& directory, const std::optional<std::string>& stamp) {
  switch (zip_index_fit(directory, stamp)) {
    case ZipIndexFit::missing: return "no zip index";
    case ZipIndexFit::current: return "zip index current";
    case ZipIndexFit::other_release: return "zip index of another release";
  }
  return "no zip index";
}

bool zip_index_current(const std::string& directory) {
  const std::optional<std::string> stamp = common::read_stamp_line(directory + "/samdb1.dat");
  return stamp && zip_index_fit(directory, stamp) == ZipIndexFit::current;
}

}  // namespace samapi::import
