// The 144-byte header of the zip-code index against golden bytes, and its stamp read
// back the way the lookup server reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/version_stamp.h"
#include "common/zip_index_format.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(ZipIndexHeaderFormat, EncodesGoldenBytes) {
  std::vector<std::uint8_t> golden(144, 0);
  std::memcpy(golden.data(), "ULS 2026-12-20\r\n", 16);  //   0 stamp line, its CR LF kept, no terminator
                                                         //  16 zero bytes to the start table
  std::vector<std::uint8_t> encoded(144, 0xEE);
  common::encode_zip_index_header("ULS 2026-12-20\r\n", encoded.data());
  EXPECT_EQ(encoded, golden);
}

TEST(ZipIndexHeaderFormat, StampIsCutAtNineteenBytes) {
  std::vector<std::uint8_t> golden(144, 0);
  std::memcpy(golden.data(), "ABCDEFGHIJKLMNOPQRS", 19);  //   0 the first 19 bytes of a longer stamp
  std::vector<std::uint8_t> encoded(144, 0xEE);
  common::encode_zip_index_header("ABCDEFGHIJKLMNOPQRSTUVWXYZ", encoded.data());
  EXPECT_EQ(encoded, golden);
}

TEST(ZipIndexHeaderFormat, ReaderGetsTheStampBackBeforeTheStartTable) {
  test_support::ScratchDir dir;
  std::vector<std::uint8_t> bytes(common::ZIP_RECORD_LIST_OFFSET + 4, 0);
  common::encode_zip_index_header("ULS 2026-12-20+3\r\n", bytes.data());
  bytes[common::zip_start_entry_offset(1)] = 0x01;  // start table entry of zip code 00001
  dir.write_bytes("troqzip.dat", bytes);
  EXPECT_EQ(common::read_stamp_line(dir.at("troqzip.dat")), std::optional<std::string>("ULS 2026-12-20+3\r\n"));
  EXPECT_EQ(common::zip_start_entry_offset(1), 148);
  EXPECT_EQ(common::zip_record_entry_offset(2), 400152);
}

}  // namespace
