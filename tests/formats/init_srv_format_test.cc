// INIT.SRV against its golden text: the writer's layout, the changes it makes to values
// the file cannot hold, and the counted lines read back as the lookup server reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/init_srv_format.h"
#include "platform/dos_file.h"
#include "tests/support/scratch_dir.h"

namespace {

// Writes INIT.SRV with encode_init_srv and reads it back with decode_init_srv, which knows a value
// only by its place among the lines that are no comment. One line too many or too few would
// therefore hand every later value to the wrong name. The sample values v1 to v12 all differ, so
// such a shift shows at once.
common::InitSrv sample_values() {
  common::InitSrv values;
  for (std::size_t n = 0; n < common::INIT_SRV_LINE_COUNT; ++n) values.lines[n] = "v" + std::to_string(n + 1);
  return values;
}

// The decoder reads from an open file, so the text goes through a scratch file. Text mode matters:
// it is how the CR LF lines of the last test come back with a bare newline.
common::InitSrv decoded(const std::string& text) {
  test_support::ScratchDir dir;
  dir.write("INIT.SRV", text);
  auto file = platform::DosFile::open(dir.at("INIT.SRV"), platform::FileMode::read_text);
  EXPECT_TRUE(file);
  return common::decode_init_srv(*file);
}

TEST(InitSrvFormat, WritesEachValueAfterTheCommentThatNamesIt) {
  const std::string golden =
      "# heading\n"
      "#\n# Callsign and H-address (Do not include SSID !)\nv1\n"
      "#\n# SSID for the BBS\nv2\n"
      "#\n# Qra locator\nv3\n"
      "#\n# Qth (variable $c)\nv4\n"
      "#\n# Directory for files used by the BBS (INF.SYS, WP/WP.SYS)\nv5\n"
      "#\n# Directory for messages\nv6\n"
      "#\n# Directory for binary-messages\nv7\n"
      "#\n# Directory for users DOS\nv8\n"
      "#\n# Directory for Yapp-files\nv9\n"
      "#\n# Directory for DOCS\nv10\n"
      "#\n# First-name of sysop\nv11\n"
      "#\n# Sysops callsign\nv12\n";
  std::vector<std::string> notes;
  EXPECT_EQ(common::encode_init_srv(sample_values(), "# heading", notes), golden);
  EXPECT_TRUE(notes.empty());
  const common::InitSrv back = decoded(golden);
  // The decoder leaves the line end on each value, so a caller that needs the bare text must strip
  // it.
  for (std::size_t n = 0; n < common::INIT_SRV_LINE_COUNT; ++n)
    EXPECT_EQ(back.lines[n], "v" + std::to_string(n + 1) + "\n") << n;
}

TEST(InitSrvFormat, ValuesThatWouldShiftTheCountedLinesAreChangedAndNoted) {
  common::InitSrv values = sample_values();
  values.lines[common::INIT_SRV_QTH] = "#1 city";
  // The reader takes at most 254 characters at a time, line end included. 253 and the newline just
  // fit; 300 would be counted as two lines.
  values.lines[common::INIT_SRV_SYSOP_FIRST_NAME] = std::string(300, 'x');
  std::vector<std::string> notes;
  const common::InitSrv back = decoded(common::encode_init_srv(values, "# heading", notes));
  // Stops the test here if a note is missing, before the two are indexed.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0],
            "the value for \"Qth (variable $c)\" begins with \"#\", which INIT.SRV reads as a comment; written with a "
            "blank before it");
  EXPECT_EQ(notes[1], "the value for \"First-name of sysop\" is longer than 253 characters; cut to them");
  EXPECT_EQ(back.lines[common::INIT_SRV_QTH], " #1 city\n");
  EXPECT_EQ(back.lines[common::INIT_SRV_SYSOP_FIRST_NAME], std::string(253, 'x') + "\n");
  // The last counted line still holds its own value, so neither change moved the lines after it.
  EXPECT_EQ(back.lines[common::INIT_SRV_SYSOP_CALLSIGN], "v12\n");
}

TEST(InitSrvFormat, ReaderCountsPiecesAndSkipsComments) {
  // A BBS's own file: CR LF, a long line read as two counted pieces, fewer than twelve lines.
  const common::InitSrv back = decoded("# c\r\nN0BBS\r\n" + std::string(260, 'y') + "\r\n#x\r\nTestville\r\n");
  EXPECT_EQ(back.lines[common::INIT_SRV_CALLSIGN], "N0BBS\n");
  EXPECT_EQ(back.lines[common::INIT_SRV_SSID], std::string(254, 'y'));
  EXPECT_EQ(back.lines[common::INIT_SRV_LOCATOR], "yyyyyy\n");
  EXPECT_EQ(back.lines[common::INIT_SRV_QTH], "Testville\n");
  // The file ends after four counted lines; the values it does not reach stay empty.
  EXPECT_EQ(back.lines[common::INIT_SRV_SYSTEM_DIRECTORY], "");
}

}  // namespace
