// The BBS's user and white-pages records in the 64-bit layout of the Linux build and in
// the 32-bit layout that the suite reads, and the field-by-field copy between them.
//
// User record (inf.sys), 64-bit build 380 bytes -> suite's INF.SYS 360 bytes:
//   64-BIT  32-BIT  SIZE      CONTENT
//        0       0    72      callsign[7] (at 0), ssid and the bytes up to the counters
//       72      72   8->4     last message number
//       80      76   8->4     number of connections
//       88      80   8->4     time of the last connection
//       96      84   8->4     last YAPP index
//      104      88     6      flags (16 bits), on_base, nbl, language (at 109 / 93)
//      110      94   8->4     new banner time
//      118      98   262      download, free, theme, name, first name (at 159 / 139),
//                             address, QTH, phones, home BBS, locator, private, filter,
//                             password, zip
// Counters narrowed from 64 to 32 bits keep their low 32 bits, little-endian.
//
// White-pages record (wp/wp.sys), 64-bit build 202 bytes -> TROQ_WP.DAT 194 bytes:
//   64-BIT  32-BIT  SIZE      CONTENT
//        0       0    24      callsign[7] (at 0), name, free, changed, seen
//       24      24   8->4     last modification time
//       32      28   8->4     last seen time
//       40      32   162      first home BBS (at 40 / 32), second home BBS, zips, QTHs
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/user_record_format.h"
#include "common/white_pages_format.h"

namespace fbbsync {

constexpr std::size_t LINUX_USER_RECORD_SIZE = 380;
constexpr std::size_t DOS_USER_RECORD_SIZE = common::USER_RECORD_SIZE;
constexpr std::size_t LINUX_WP_RECORD_SIZE = 202;
constexpr std::size_t DOS_WP_RECORD_SIZE = common::WHITE_PAGES_RECORD_SIZE;

// One field copy: width_from bytes at offset_from become width_to bytes at offset_to.
// A 64-bit integer narrowed to 32 bits keeps its first four (low) bytes.
struct FieldCopy {
  std::size_t offset_from;
  std::size_t width_from;
  std::size_t offset_to;
  std::size_t width_to;
};

// Converts whole records from one layout to the other; source.size() must be a
// multiple of the source record size.
std::string convert_user_records(const std::string& source);
std::string convert_wp_records(const std::string& source);

enum class Layout { linux_64bit, dos_32bit, unknown };

// Decides the layout of a user or white-pages file from its size: a size that only one
// record size divides decides alone. A size that both divide (a multiple of 6840 for
// users, of 19594 for white pages) is decided by the records themselves: the layout
// under which every record starts with a callsign text; the Linux layout when both
// or neither read so. A size that neither divides, or 0, is unknown.
Layout detect_layout(const std::string& bytes, std::size_t linux_size, std::size_t dos_size);

}  // namespace fbbsync
