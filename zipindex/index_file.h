// Pass 2 of the zip index builder: TROQZIP.DAT written bucket file by bucket file, the
// start-table entries and record-list groups of each bucket's thousand zip codes.
//
// The index is built in a temporary file of its own beside it (TROQZIP.DAT.new-XXXXXX,
// removed by a later run when a killed one left it) and renamed over TROQZIP.DAT only
// when complete and on the disk, so that a run that stops (killed, disk full, power cut)
// leaves the earlier index in place rather than a truncated one. The finished file
// holds exactly the bytes of common/zip_index_format.h.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/replace_file.h"
#include "zipindex/sam_stamp.h"
#include "zipindex/zip_chain.h"

namespace zipindex {

constexpr const char* ZIP_INDEX_FILE_NAME = "TROQZIP.DAT";

struct ZipIndexBuild {
  std::unique_ptr<platform::FileReplacement> replacement;  // the temporary file
  std::int32_t entry_count = 0;                            // record numbers appended so far
};

// Creates the temporary index in the current directory with the header (the stamp's
// bytes, then zeros) and a zeroed start table. A file that cannot be created ends the
// run with "Cannot open fileTROQZIP.DAT\n" on the error stream and exit code 1.
ZipIndexBuild create_index_file(const VersionStamp& stamp);

// Writes the start-table entries of zip codes 1000 x b to 1000 x b + 999 and their
// groups from the chains, then empties the chains. Returns 1; a failed write ends the
// run with exit code 1 and removes the temporary index.
int write_bucket_groups(ZipIndexBuild& build, ZipChains& chains, std::int32_t bucket);

// The whole of pass 2: every bucket file read, chained, written and deleted, then the
// index closed and put in place of TROQZIP.DAT.
void build_index_file(const VersionStamp& stamp);

}  // namespace zipindex
