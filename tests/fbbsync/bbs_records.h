// Records of the Linux BBS (64-bit layout) for the fbbsync tests.
#pragma once

#include <cstdint>
#include <string>

namespace fbbsync_test {

inline void put_text(std::string& record, std::size_t offset, const std::string& text) {
  record.replace(offset, text.size(), text);
}

inline void put_u64(std::string& record, std::size_t offset, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    record[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// inf.sys: callsign at 0, number of connections at 80, language at 109, first name at
// 159, home BBS at 290, zip at 371.
inline std::string linux_user(const std::string& callsign, int language, const std::string& first_name) {
  std::string record(380, '\0');
  put_text(record, 0, callsign);
  put_u64(record, 80, 0x100000007ULL);
  record[109] = static_cast<char>(language);
  put_text(record, 159, first_name);
  put_text(record, 290, "N0BBS");
  put_text(record, 371, "94105");
  return record;
}

// wp/wp.sys: callsign at 0, last seen at 32, home BBS at 40.
inline std::string linux_wp(const std::string& callsign, const std::string& home_bbs) {
  std::string record(202, '\0');
  put_text(record, 0, callsign);
  put_u64(record, 32, 1766000000ULL);
  put_text(record, 40, home_bbs);
  return record;
}

}  // namespace fbbsync_test
