// Helpers of the zip index builder's tests: callbook stations with chosen zip texts,
// zip texts the callbook writer would tidy away put straight into a record, the
// decoded TROQZIP.DAT, and korvel's console output with its date lines masked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "samapi/engine/callbook_writer.h"

namespace zipindex_test {

// One station per zip text, with callsigns that sort in the order given, so that the
// station of zip_texts[i] gets record number i.
std::vector<samapi::StationEntry> stations_with_zips(const std::vector<std::string>& zip_texts);

// Overwrites the six zip-text bytes of one record in a fixture callbook (NUL-padded).
void patch_zip_text(const std::string& sam_directory, std::int32_t record_number, const std::string& zip_text);

struct DecodedZipIndex {
  std::string header;                     // the 144 header bytes
  std::vector<std::int32_t> start_table;  // 100,000 entries
  std::vector<std::int32_t> record_list;
  // The record numbers of a zip code's group, the last group ending at the list's end.
  std::vector<std::int32_t> group(std::int32_t zip_code) const;
};

// Decodes a whole TROQZIP.DAT; the file must be at least 400,144 bytes long.
DecodedZipIndex decode_zip_index(const std::string& bytes);

// The bytes of the index for record numbers filed under zip codes: what the file must
// hold byte for byte.
std::string expected_zip_index(const std::string& stamp,
                               const std::map<std::int32_t, std::vector<std::int32_t>>& groups);

// Replaces every "Today's date and time: Www Mmm dd hh:mm:ss yyyy\n" by
// "Today's date and time: <DATE>\n"; a line of another shape is left as it is.
std::string mask_dates(const std::string& output);

// The whole console output of a complete run: pass 1 shows the figures given.
std::string expected_run_output(const std::string& stamp, const std::vector<int>& pass1_figures);

}  // namespace zipindex_test
