// Field-by-field conversion of the BBS's 64-bit records into the layouts the suite
// reads, and the detection of which layout a file holds.
#include "tools/fbbsync/record_layouts.h"

namespace fbbsync {

namespace {

// Rows are in offset order and leave no gap on either side: each offset is the previous row's
// offset plus its width. The five 8-to-4 rows account for the 20 bytes between 380 and 360.
constexpr FieldCopy USER_FIELDS[] = {
    {0, 72, 0, 72}, {72, 8, 72, 4},  {80, 8, 76, 4},  {88, 8, 80, 4},
    {96, 8, 84, 4}, {104, 6, 88, 6}, {110, 8, 94, 4}, {118, 262, 98, 262},
};
constexpr FieldCopy WP_FIELDS[] = {
    {0, 24, 0, 24},
    {24, 8, 24, 4},
    {32, 8, 28, 4},
    {40, 162, 32, 162},
};

// Gives the end of the last row, one past its final byte, so it equals the record size only while
// the rows stay in order. For users that is 118 + 262 = 380 and 98 + 262 = 360.
template <std::size_t N>
constexpr std::size_t last_byte(const FieldCopy (&fields)[N], bool to) {
  const FieldCopy& last = fields[N - 1];
  return to ? last.offset_to + last.width_to : last.offset_from + last.width_from;
}
// These checks see only the last row of each table; a wrong offset or width in an earlier row
// still compiles.
static_assert(last_byte(USER_FIELDS, false) == LINUX_USER_RECORD_SIZE);
static_assert(last_byte(USER_FIELDS, true) == DOS_USER_RECORD_SIZE);
static_assert(last_byte(WP_FIELDS, false) == LINUX_WP_RECORD_SIZE);
static_assert(last_byte(WP_FIELDS, true) == DOS_WP_RECORD_SIZE);

template <std::size_t N>
std::string convert(const std::string& source, const FieldCopy (&fields)[N], std::size_t from_size,
                    std::size_t to_size) {
  // Integer division drops a trailing partial record, so the loop never reads beyond the source.
  const std::size_t records = source.size() / from_size;
  std::string converted(records * to_size, '\0');
  for (std::size_t r = 0; r < records; ++r) {
    const char* from = source.data() + r * from_size;
    char* to = converted.data() + r * to_size;
    for (const FieldCopy& field : fields) {
      // The smaller width bounds both sides. For 8 to 4, bytes 0 to 3 are copied, which in
      // little-endian order are the low half: 0x100000005 becomes 5.
      std::size_t width = field.width_from < field.width_to ? field.width_from : field.width_to;
      for (std::size_t b = 0; b < width; ++b) to[field.offset_to + b] = from[field.offset_from + b];
    }
  }
  return converted;
}

// A callsign text: 1 to 6 letters, digits and the like, terminated within 7 bytes.
bool starts_with_callsign(const char* record) {
  // The bound is tested before the byte is read, so seven bytes without a terminator stop at n = 7
  // and are refused, as is an empty text at n = 0.
  std::size_t n = 0;
  while (n < 7 && record[n] != '\0') {
    unsigned char c = static_cast<unsigned char>(record[n]);
    if (c <= ' ' || c >= 127) return false;
    ++n;
  }
  return n > 0 && n < 7;
}

// size must divide bytes.size(), or the last check could read past the data. Empty input would
// pass, which is why detect_layout handles it beforehand.
bool all_records_read_as(const std::string& bytes, std::size_t size) {
  for (std::size_t offset = 0; offset < bytes.size(); offset += size) {
    if (!starts_with_callsign(bytes.data() + offset)) return false;
  }
  return true;
}

}  // namespace

std::string convert_user_records(const std::string& source) {
  return convert(source, USER_FIELDS, LINUX_USER_RECORD_SIZE, DOS_USER_RECORD_SIZE);
}

std::string convert_wp_records(const std::string& source) {
  return convert(source, WP_FIELDS, LINUX_WP_RECORD_SIZE, DOS_WP_RECORD_SIZE);
}

Layout detect_layout(const std::string& bytes, std::size_t linux_size, std::size_t dos_size) {
  if (bytes.empty()) return Layout::unknown;
  const bool linux_fits = bytes.size() % linux_size == 0;
  const bool dos_fits = bytes.size() % dos_size == 0;
  if (linux_fits && !dos_fits) return Layout::linux_64bit;
  if (dos_fits && !linux_fits) return Layout::dos_32bit;
  // Both flags are equal by now, so this means that neither size divides the file.
  if (!linux_fits) return Layout::unknown;
  // For example, 6840 bytes are 18 records of 380 or 19 of 360. The DOS layout needs both a failed
  // Linux reading and a successful DOS one.
  if (!all_records_read_as(bytes, linux_size) && all_records_read_as(bytes, dos_size)) return Layout::dos_32bit;
  return Layout::linux_64bit;
}

}  // namespace fbbsync
