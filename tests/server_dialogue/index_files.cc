// Writers of TROQZIP.DAT and of the white-pages files, through the shared codecs.
#include "tests/server_dialogue/index_files.h"

#include <algorithm>
#include <cstring>

#include "common/le_bytes.h"
#include "common/white_pages_format.h"
#include "common/zip_index_format.h"

namespace dialogue_fixtures {

namespace {

void append_i32(std::string& out, std::int32_t value) {
  std::uint8_t bytes[4];
  common::store_i32(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), 4);
}

}  // namespace

std::string zip_index_bytes(const std::string& version_stamp, std::vector<ZipEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const ZipEntry& a, const ZipEntry& b) {
    return a.zip_code != b.zip_code ? a.zip_code < b.zip_code : a.record_number < b.record_number;
  });
  std::uint8_t header[common::ZIP_INDEX_HEADER_SIZE];
  common::encode_zip_index_header(version_stamp, header);
  std::string out(reinterpret_cast<const char*>(header), sizeof header);
  std::size_t next = 0;
  for (std::int32_t zip = 0; zip < common::ZIP_CODE_COUNT; ++zip) {
    while (next < entries.size() && entries[next].zip_code < zip) ++next;
    append_i32(out, static_cast<std::int32_t>(next));
  }
  for (const ZipEntry& entry : entries) append_i32(out, entry.record_number);
  return out;
}

std::string white_pages_data_bytes(const std::vector<WhitePagesRow>& rows) {
  std::string out;
  for (const WhitePagesRow& row : rows) {
    std::string record(common::WHITE_PAGES_RECORD_SIZE, '\0');
    std::memcpy(record.data(), row.callsign.data(), std::min<std::size_t>(row.callsign.size(), 31));
    std::memcpy(record.data() + common::WHITE_PAGES_HOME_BBS_OFFSET, row.home_bbs.data(),
                std::min<std::size_t>(row.home_bbs.size(), 161));
    out += record;
  }
  return out;
}

std::string white_pages_index_entry(const std::string& callsign, std::int32_t record_number) {
  common::WhitePagesIndexEntry entry;
  std::strncpy(entry.callsign, callsign.c_str(), sizeof entry.callsign - 1);
  entry.record_number = record_number;
  std::uint8_t bytes[common::WHITE_PAGES_INDEX_ENTRY_SIZE];
  common::encode_white_pages_index_entry(entry, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string white_pages_index_bytes(const std::vector<WhitePagesRow>& rows) {
  std::vector<std::pair<std::string, std::int32_t>> kept;
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const std::string& call = rows[n].callsign;
    if (!call.empty() && std::string("VAKNW").find(call[0]) != std::string::npos && call.size() <= 6) {
      kept.emplace_back(call, static_cast<std::int32_t>(n));
    }
  }
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    int order = common::compare_callsign_text(a.first.c_str(), b.first.c_str());
    return order != 0 ? order < 0 : a.second > b.second;
  });
  std::string out;
  for (const auto& [call, number] : kept) out += white_pages_index_entry(call, number);
  return out;
}

}  // namespace dialogue_fixtures
