// Folding of source texts into record fields, zip texts and packed dates.
#include <gtest/gtest.h>

#include "common/name_compare.h"
#include "samapi/engine/station_text.h"

namespace {

TEST(StationText, FoldsToUpperCaseAscii) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  Smith   jr ", "SMITH JR"},
      {"Montr\xC3\xA9"
       "al",
       "MONTREAL"},  // UTF-8 e acute
      {"Montr\xE9"
       "al",
       "MONTREAL"},                   // the same in Latin-1
      {"G\xC3\xBC\xC3\x9F", "GUSS"},  // u umlaut, sharp s
      {"\xC5\x81"
       "\xC3\xB3"
       "d\xC5\xBA",
       "LODZ"},  // Latin Extended-A
      {"tab\there\x01", "TAB HERE"},
      {"\xE2\x82\xAC"
       "5",
       "5"},  // a euro sign is dropped
  };
  for (const Case& c : cases) EXPECT_EQ(samapi::fold_to_ascii_upper(c.in), c.out) << c.in;
  EXPECT_EQ(samapi::fit_field("ABCDEFGHIJ", 6), "ABCDE");
  EXPECT_EQ(samapi::fit_field("ABCD EFGH", 6), "ABCD");
}

TEST(StationText, ZipTextsAndCallsigns) {
  struct Case {
    const char* in;
    const char* text;
    int number;
  } cases[] = {{"02134", "02134", 2134},
               {"02134-1234", "02134", 2134},
               {"021341234", "02134", 2134},
               {"k1a 0b1", "K1A0B1", 0},
               {"1234", "", 0},
               {"ABCDE", "", 0},
               {"", "", 0}};
  for (const Case& c : cases) {
    samapi::ZipFields zip = samapi::normalise_zip(c.in);
    EXPECT_EQ(zip.text, c.text) << c.in;
    EXPECT_EQ(zip.number, c.number) << c.in;
  }
  EXPECT_EQ(samapi::normalise_callsign(" w1 aw "), "W1AW");
  EXPECT_EQ(samapi::normalise_callsign("VE3ABCD"), "");
}

TEST(StationText, DaysOfTheYearAndPackedDates) {
  EXPECT_EQ(samapi::day_of_year({2024, 2, 29}), 60);
  EXPECT_EQ(samapi::day_of_year({2023, 3, 1}), 60);
  EXPECT_EQ(samapi::day_of_year({2000, 12, 31}), 366);
  EXPECT_EQ(samapi::day_of_year({2023, 2, 29}), 0);
  EXPECT_EQ(samapi::day_of_year({0, 1, 1}), 0);
  EXPECT_EQ(samapi::day_of_year({2023, 13, 1}), 0);
  EXPECT_EQ(samapi::pack_date({1981, 2, 27}), 58 | (81 << 9));
  EXPECT_EQ(samapi::pack_date({2031, 3, 15}), 74 | (31 << 9));
  EXPECT_EQ(samapi::pack_date({2000, 1, 1}), 1);
  EXPECT_EQ(samapi::pack_date({}), 0);
}

TEST(NameCompare, KeyShorterSameLengthAndLonger) {
  struct Case {
    const char* key;
    const char* value;
    int sign;
  } cases[] = {{"SMITH", "SMITH", 0},
               {"SMITH", "SMITH JR", 0},
               {"SMITH", "SMITHSON", -1},
               {"SMIT", "SMITH", -1},
               {"SMITHS", "SMITH", 1},
               {"", "", 0},
               {"", " ", 0},
               {"", "A", -1},
               {"B", "A", 1},
               {"JOHN", "JOHNNY", -1},
               {"\xC0", "A", 1}};
  for (const Case& c : cases) {
    const int result = common::compare_name(c.key, c.value);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.key << " / " << c.value;
  }
}

}  // namespace
