// Builders of the two index files the lookup server reads, for tests and for whoever
// assembles a sample installation: TROQZIP.DAT from (zip, record) pairs, and the
// white-pages pair TROQ_WP.DAT / TROQ_WP.NDX from (callsign, home BBS) rows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dialogue_fixtures {

struct ZipEntry {
  std::int32_t zip_code;
  std::int32_t record_number;
};

// The bytes of a TROQZIP.DAT with the given stamp (its line end included).
std::string zip_index_bytes(const std::string& version_stamp, std::vector<ZipEntry> entries);

struct WhitePagesRow {
  std::string callsign;
  std::string home_bbs;
};

// The bytes of TROQ_WP.DAT: one 194-byte record per row, in the order given.
std::string white_pages_data_bytes(const std::vector<WhitePagesRow>& rows);

// The bytes of TROQ_WP.NDX for those rows: the North American callsigns, sorted, the
// later record first among equals.
std::string white_pages_index_bytes(const std::vector<WhitePagesRow>& rows);

// One raw 11-byte index entry, for indexes a test lays out by hand.
std::string white_pages_index_entry(const std::string& callsign, std::int32_t record_number);

}  // namespace dialogue_fixtures
