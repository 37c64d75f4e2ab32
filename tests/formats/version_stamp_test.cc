// The version stamp line and the stamp header of the date files and the zip index
// against golden bytes, read back the way the lookup server reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/version_stamp.h"
#include "platform/dos_file.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(VersionStampFormat, StampLineIsTheTextAndCrLf) {
  EXPECT_EQ(common::stamp_line("ULS 2026-12-20+3"), "ULS 2026-12-20+3\r\n");
  EXPECT_EQ(common::stamp_line(std::string(17, 'A')).size(), common::STAMP_LINE_LIMIT);
  EXPECT_EQ(common::without_line_end("ULS 2026-12-20\r\n"), "ULS 2026-12-20");
  EXPECT_EQ(common::without_line_end("ULS\n"), "ULS");
}

TEST(VersionStampFormat, HeaderIsTheLineCutToNineteenBytesThenZeros) {
  std::vector<std::uint8_t> golden(144, 0);
  std::memcpy(golden.data(), "ULS 2026-12-20\r\n", 16);  //  0 stamp line, CR LF kept, no terminator
                                                         // 16 zero bytes to 144
  std::vector<std::uint8_t> header(144, 0xEE);
  common::encode_stamp_header("ULS 2026-12-20\r\n", header.data());
  EXPECT_EQ(header, golden);

  std::vector<std::uint8_t> cut(144, 0);
  std::memcpy(cut.data(), "0123456789ABCDEFGHI", 19);  //  0 the first 19 bytes of a longer line
  common::encode_stamp_header("0123456789ABCDEFGHIJKL\r\n", header.data());
  EXPECT_EQ(header, cut);
}

TEST(VersionStampFormat, ReadersGetTheLineBackWithItsLineEnd) {
  struct Case {
    std::string file;
    std::string line;
  };
  const Case cases[] = {
      {"ULS 2026-12-20\r\n1234\r\n", "ULS 2026-12-20\r\n"},                   // samdb1.dat: stamp, then the count
      {"ULS 2026-12-20\r\n" + std::string(128, '\0'), "ULS 2026-12-20\r\n"},  // a stamp header
      {"0123456789ABCDEFGHIJKL\r\n", "0123456789ABCDEFGHI"},                  // cut by the line buffer
      {"", ""},
  };
  test_support::ScratchDir dir;
  for (const Case& c : cases) {
    dir.write("stamped.dat", c.file);
    EXPECT_EQ(common::read_stamp_line(dir.at("stamped.dat")), std::optional<std::string>(c.line)) << c.file;
    auto file = platform::DosFile::open(dir.at("stamped.dat"), platform::FileMode::read_binary);
    ASSERT_TRUE(file);
    char line[common::VERSION_STAMP_BUFFER];
    common::read_stamp_line_from(*file, line, sizeof line);
    EXPECT_EQ(std::string(line), c.line) << c.file;
  }
  EXPECT_EQ(common::read_stamp_line(dir.at("missing.dat")), std::nullopt);
}

}  // namespace
