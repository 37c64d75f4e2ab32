// Tests of fbbsync's reader of the BBS's fbb.conf, as the sysop or fbbgetconf wrote it,
// and as a damaged disk may leave it.
#include "tools/fbbsync/fbb_conf.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch_dir.h"

namespace {

// The text is a std::string because one case holds a NUL byte, where a C string would end.
struct ConfCase {
  const char* name;
  std::string text;
  const char* callsign;
  const char* city;
  const char* sysop;
};

TEST(FbbConf, ValuesAsTheBbsTakesThem) {
  // With its mark and line feed the comment is 3003 characters; the part left over after one read
  // must not be taken for a setting.
  const std::string long_comment = "# " + std::string(3000, 'c') + "\n";
  const ConfCase cases[] = {
      {"key = value lines", "# BBS\ncallsign = N0BBS.#TEST.USA.NOAM\n  city =  Testville \nsysop = N0SYS\n",
       "N0BBS.#TEST.USA.NOAM", "Testville", "N0SYS"},
      {"keys by four letters in any case", "CALLSIGN=N0BBS\nCityName=Testville\nSysopCall = N0SYS\n", "N0BBS",
       "Testville", "N0SYS"},
      {"fbbgetconf listing", "s callsign\tN0BBS\nd city\tTestville\ns sysop\tN0SYS\n", "N0BBS", "Testville", "N0SYS"},
      {"last line without a line feed", "callsign = N0BBS\ncity = Testville\nsysop = N0SYS", "N0BBS", "Testville",
       "N0SYS"},
      {"comment longer than a read", "callsign = N0BBS\n" + long_comment + "city = Testville\nsysop = N0SYS\n", "N0BBS",
       "Testville", "N0SYS"},
      {"line beginning with a NUL byte",
       "callsign = N0BBS\n" + std::string("\0junk\n", 6) + "city = Testville\nsysop = N0SYS\n", "N0BBS", "Testville",
       "N0SYS"},
      {"empty file", "", "", "", ""},
  };
  // Each case gets its own directory and settings object, so no value carries over from the case
  // before.
  for (const ConfCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchDir scratch;
    scratch.write("fbb.conf", c.text);
    fbbsync::FbbSettings settings;
    // An empty file still counts as read and gives 1 with empty values.
    ASSERT_EQ(fbbsync::read_fbb_settings(scratch.at("fbb.conf"), settings), 1);
    EXPECT_EQ(settings.callsign, c.callsign);
    EXPECT_EQ(settings.city, c.city);
    EXPECT_EQ(settings.sysop_callsign, c.sysop);
    // No case has a data line, so this is the directory the reader supplies by itself.
    EXPECT_EQ(settings.data_directory, "/var/ax25/fbb");
  }
}

// The 0 tells a file that cannot be opened from an empty one.
TEST(FbbConf, AMissingFileIsNotRead) {
  fbbsync::FbbSettings settings;
  EXPECT_EQ(fbbsync::read_fbb_settings("/nonexistent/fbb.conf", settings), 0);
}

}  // namespace
