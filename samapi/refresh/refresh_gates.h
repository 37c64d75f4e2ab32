// The checks a new release must pass before it replaces the live one. Each gives an
// empty text when it passes, or the one-line reason for refusing the release.
#pragma once

#include <optional>
#include <string>

#include "samapi/release/release_facts.h"

namespace samapi::refresh {

// Checks the structure of a zip archive and the header of every member, and reads the
// members the import reads (HD.dat, AM.dat, EN.dat, amateur_delim.txt) to their ends
// within the import's bounds, so that libzip checks their CRCs. Other members are not
// unpacked: nothing reads them, and a member of many gigabytes would hold the refresh
// for minutes.
std::string check_archive_integrity(const std::string& path);

// The staged release must keep at least min_percent of the live release's records.
std::string check_records_kept(const release::ReleaseFacts& stage, const std::optional<release::ReleaseFacts>& live,
                               int min_percent);

// The run that built the stage may reject at most max_percent of the rows it read.
std::string check_rows_rejected(const release::ReleaseFacts& stage, int max_percent);

// The stage's TROQZIP.DAT must carry the stage's stamp.
std::string check_zip_index(const std::string& stage);

}  // namespace samapi::refresh
