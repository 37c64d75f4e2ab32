// Golden outputs of the full station display, its dates read from date files laid out
// byte by byte here, and the calendar arithmetic behind them.
#include <gtest/gtest.h>

#include <cstring>

#include "common/le_bytes.h"
#include "platform/clock.h"
#include "server/callsign_query.h"
#include "server/station_dates.h"
#include "server/station_display.h"
#include "tests/server_dialogue/dialogue_fixture.h"

namespace {

using dialogue_fixtures::DialogueTest;
using dialogue_fixtures::station;
using namespace server;

// Drives callsign lookups against small date files built in memory and compares the whole text
// that comes out, then tests the date and callsign helpers directly. Each display test loads a
// callbook, writes the three date files with the builders below, and runs query_callsign inside
// the fixture's run, which hands back output and exit code. The files begin with STAMP, which the
// readers compare with the release stamp of the run. The clock is pinned to the middle of 2024
// because two-digit years are widened relative to the current year, so the expected years would
// otherwise drift.
constexpr std::int64_t MID_2024 = 1718409600;  // 2024-06-15
const std::string STAMP = "TEST 2026-12-20\r\n";

// The stamp is padded with zero bytes to 144, the offset at which the records of both file layouts
// begin.
std::string date_file_header(const std::string& stamp) {
  std::string header = stamp;
  header.resize(144, '\0');
  return header;
}

// samdbx/samdbi bytes: a 16-bit packed date per record.
std::string packed_dates(const std::string& stamp, const std::vector<std::pair<int, int>>& year_and_day) {
  std::string bytes = date_file_header(stamp);
  for (auto [year, day] : year_and_day) {
    std::uint8_t entry[2];
    // The day fills the low 9 bits and the year the bits above: year 99, day 60 gives 99 * 512 +
    // 60 = 50748, or 0xC63C, stored as 3C C6.
    common::store_u16(entry, static_cast<std::uint16_t>((year << 9) | day));
    bytes.append(reinterpret_cast<const char*>(entry), 2);
  }
  return bytes;
}

// samdbb bytes: 9-bit days, eight to a 9-byte group.
std::string birth_days(const std::string& stamp, const std::vector<int>& days) {
  std::string bytes = date_file_header(stamp);
  // Rounds up to whole groups, so one day still takes 9 bytes and nine days take 18.
  std::size_t groups = (days.size() + 7) / 8;
  std::string packed(groups * 9, '\0');
  for (std::size_t n = 0; n < days.size(); ++n) {
    for (int bit = 0; bit < 9; ++bit) {
      if ((days[n] >> bit) & 1) {
        // Bits are numbered from the lowest bit of the group's first byte, and a day may straddle
        // two bytes. Bit 0 of day 9 is 72 + 9 = 81, which is bit 1 of packed byte 10.
        std::size_t at = (n / 8) * 72 + (n % 8) * 9 + static_cast<std::size_t>(bit);
        packed[at / 8] = static_cast<char>(packed[at / 8] | (1 << (at % 8)));
      }
    }
  }
  return bytes + packed;
}

class StationDisplay : public DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    platform::set_fixed_clock_for_tests(MID_2024);
  }
  void TearDown() override {
    // An empty value lifts the fixed clock, which would otherwise stay set for tests that run
    // later in the same process.
    platform::set_fixed_clock_for_tests(std::nullopt);
    DialogueTest::TearDown();
  }
  // The order is samdbx, samdbi, samdbb. The first two take packed_dates, the third birth_days;
  // the display prints them as the L14, L15 and L16 lines.
  void write_dates(const std::string& x, const std::string& i, const std::string& b) {
    scratch.write("sam/samdbx.dat", x);
    scratch.write("sam/samdbi.dat", i);
    scratch.write("sam/samdbb.dat", b);
  }
  // Keeps only the text; tests that also care how the run ended call run themselves.
  std::string look_up(const std::string& line) {
    return run([&](RunContext& context) { query_callsign(context.release_stamp, line.c_str()); }).output;
  }
};

TEST_F(StationDisplay, AUsStationShowsAddressZipInformationAndAllThreeDates) {
  auto k1abc = station("K1ABC", "SMITH", "JOHN", "Q");
  k1abc.note = "EX K1XYZ";
  k1abc.birth = {1930, 3, 1};
  load_callbook({k1abc});
  // Day 60 of 99 is March 1, widened forward to 2099; day 58 of 82 is February 27, widened back to
  // 1982. The birth file gives only day 60, and the year 1930 comes from the callbook entry.
  write_dates(packed_dates(STAMP, {{99, 60}}), packed_dates(STAMP, {{82, 58}}), birth_days(STAMP, {60}));
  auto result = run([&](RunContext& context) { query_callsign(context.release_stamp, "  k1abc W2XYZ"); });
  EXPECT_EQ(result.output,
            "\nK1ABC   E  (EX K1XYZ)\nJOHN Q SMITH\n1 MAIN ST\nBOSTON, MA  02134\n\n"
            "L13 BOSTON, MA\nL14 L3 1, 2099\nL15 L2 27, 1982\nL16 L3 1, 1930\n[B25]\n");
  // In these tests -1 goes with a query that came back to its caller; a query that ended the run
  // itself leaves another code, as with the missing samdb1 below.
  EXPECT_EQ(result.exit_code, -1);
}

TEST_F(StationDisplay, AClubWithoutNoteOrInitialShowsNoBirthDate) {
  auto club = station("W1AW", "ARRL", "HQ");
  club.licence_class = "C";
  load_callbook({club});
  // Day 366 is valid because 2024 is a leap year, and 24 widens to the current year itself. The
  // entry 81/58 comes out as [B28], where 82/58 in the test above gave an L15 line.
  write_dates(packed_dates(STAMP, {{24, 366}}), packed_dates(STAMP, {{81, 58}}), birth_days(STAMP, {100}));
  EXPECT_EQ(look_up("W1AW"),
            "\nW1AW   C\nHQ ARRL\n1 MAIN ST\nBOSTON, MA  02134\n\nL13 BOSTON, MA\nL14 L12 31, 2024\n[B28]\n[B25]\n");
}

TEST_F(StationDisplay, ACanadianPostalCodeShowsInTwoGroupsWithoutDates) {
  auto ve = station("VE3ABC", "TREMBLAY", "MARC");
  ve.city = "OTTAWA";
  ve.state = "ON";
  ve.zip_text = "K1A0B1";
  load_callbook({ve});
  // The date files hold the same valid entries as in the first test, so the absent L13 to L15
  // lines are due to the station and not to empty records.
  write_dates(packed_dates(STAMP, {{99, 60}}), packed_dates(STAMP, {{82, 58}}), birth_days(STAMP, {60}));
  EXPECT_EQ(look_up("VE3ABC"), "\nVE3ABC   E\nMARC TREMBLAY\n1 MAIN ST\nOTTAWA, ON  K1A 0B1\n\n[B25]\n");
}

TEST_F(StationDisplay, AVCallWithAFiveDigitZipIsShownLikeAnyOther) {
  auto ve = station("VE1ZZ", "LEE", "ANN");
  load_callbook({ve});
  // Zero entries in all three files print no date line, while L13 still appears: the five-digit
  // zip decides that, not the V at the start of the call.
  write_dates(packed_dates(STAMP, {{0, 0}}), packed_dates(STAMP, {{0, 0}}), birth_days(STAMP, {0}));
  EXPECT_EQ(look_up("VE1ZZ"), "\nVE1ZZ   E\nANN LEE\n1 MAIN ST\nBOSTON, MA  02134\n\nL13 BOSTON, MA\n[B25]\n");
}

TEST_F(StationDisplay, ADayBeyondItsYearAndMissingDateFilesPrintNoDate) {
  load_callbook({station("K1ABC", "SMITH", "JOHN")});
  // Each entry is just outside its year: 97 has 365 days and 96 has 366. 511 is the largest value
  // 9 bits can hold.
  write_dates(packed_dates(STAMP, {{97, 366}}), packed_dates(STAMP, {{96, 367}}), birth_days(STAMP, {511}));
  const std::string head = "\nK1ABC   E\nJOHN SMITH\n1 MAIN ST\nBOSTON, MA  02134\n\nL13 BOSTON, MA\n";
  EXPECT_EQ(look_up("K1ABC"), head + "[B25]\n");
  // An empty samdbx is reported by name, whereas the two removed files pass without a word. Either
  // way the display runs on to [B25].
  scratch.write("sam/samdbx.dat", "");
  std::remove(scratch.at("sam/samdbi.dat").c_str());
  std::remove(scratch.at("sam/samdbb.dat").c_str());
  EXPECT_EQ(look_up("K1ABC"), head + scratch.at("sam") + "\\samdbx.dat [B24]\n[B17]\n[B25]\n");
}

TEST_F(StationDisplay, ADateFileOfAnotherReleaseIsNamedAndTheDisplayGoesOn) {
  load_callbook({station("K1ABC", "SMITH", "JOHN")});
  // Only samdbx carries the other stamp, so the L15 line after the report shows that one refused
  // file does not stop the next from being read.
  write_dates(packed_dates("OLD RELEASE\r\n", {{99, 60}}), packed_dates(STAMP, {{82, 58}}), birth_days(STAMP, {0}));
  EXPECT_EQ(look_up("K1ABC"), "\nK1ABC   E\nJOHN SMITH\n1 MAIN ST\nBOSTON, MA  02134\n\nL13 BOSTON, MA\n" +
                                  scratch.at("sam") + "\\samdbx.dat [B24]\n[B17]\nL15 L2 27, 1982\n[B25]\n");
}

TEST_F(StationDisplay, MissingSamdb1EndsTheRunWithTheCannotOpenReport) {
  load_callbook({station("K1ABC", "SMITH", "JOHN")});
  write_dates(packed_dates(STAMP, {{99, 60}}), packed_dates(STAMP, {{82, 58}}), birth_days(STAMP, {0}));
  std::remove(scratch.at("sam/samdb1.dat").c_str());
  auto result = run([&](RunContext& context) { query_callsign(context.release_stamp, "K1ABC"); });
  // The station's head is already printed when samdb1 turns out to be missing. Unlike a bad date
  // file, this ends the run: [B25] does not follow and the exit code is 0.
  EXPECT_EQ(result.output, "\nK1ABC   E\nJOHN SMITH\n1 MAIN ST\nBOSTON, MA  02134\n\nL13 BOSTON, MA\n" +
                               scratch.at("sam") + "\\samdb1.dat [B19]\n[B17]\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(StationDisplay, RecordNineIsSlotOneOfTheGroupAtOffset153) {
  load_callbook({station("K1ABC", "SMITH", "JOHN")});
  std::vector<int> days(16, 0);
  // The neighbours are all ones, so a read that is off by even one bit picks up a wrong digit.
  // 0x1A5 is 421, more than any year has, which shows that the reader returns the raw number
  // unchecked.
  days[9] = 0x1A5;
  days[8] = 0x1FF;
  days[10] = 0x1FF;
  std::string bytes = birth_days(STAMP, days);
  // Slot 1 of the group at 153 is bits 9 to 17 of the group.
  std::uint32_t bits = static_cast<std::uint8_t>(bytes[153]) | (static_cast<std::uint8_t>(bytes[154]) << 8) |
                       (static_cast<std::uint8_t>(bytes[155]) << 16);
  ASSERT_EQ((bits >> 9) & 0x1FF, 0x1A5u);
  scratch.write("sam/samdbb.dat", bytes);
  int day = 0;
  run([&](RunContext& context) { day = read_birth_day(context.release_stamp, 9); });
  EXPECT_EQ(day, 0x1A5);
  // Record 15 is the last one in the file and holds zero, and 16 lies past the end. The variable
  // still holds 0x1A5 before the first of these reads, so the zero must come from the reader.
  run([&](RunContext& context) { day = read_birth_day(context.release_stamp, 15); });
  EXPECT_EQ(day, 0);
  run([&](RunContext& context) { day = read_birth_day(context.release_stamp, 16); });
  EXPECT_EQ(day, 0);
}

TEST_F(StationDisplay, DateFilesCutAtEveryLengthOrGarbageNeverCrash) {
  load_callbook({station("K1ABC", "SMITH", "JOHN")});
  std::string packed = packed_dates(STAMP, {{99, 60}, {98, 61}});
  std::string birth = birth_days(STAMP, std::vector<int>(9, 60));
  // The birth file is 162 bytes long and the packed ones 148, so the last cuts shorten the birth
  // file alone.
  for (std::size_t cut = 0; cut <= birth.size(); ++cut) {
    write_dates(packed.substr(0, std::min(cut, packed.size())), packed.substr(0, std::min(cut, packed.size())),
                birth.substr(0, cut));
    auto result = run([&](RunContext& context) { query_callsign(context.release_stamp, "K1ABC"); });
    EXPECT_EQ(result.exit_code, -1) << cut;
  }
  std::string garbage(300, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 + 7);
  // The matching stamp stays in front, so the garbage is not turned away merely as another
  // release.
  write_dates(STAMP + garbage, STAMP + garbage, STAMP + garbage);
  EXPECT_EQ(run([&](RunContext& context) { query_callsign(context.release_stamp, "K1ABC"); }).exit_code, -1);
  // No result is checked here; returning at all is the test. For INT32_MAX, the record number
  // times the entry size no longer fits in 32 bits.
  for (std::int32_t n : {-1, -9, 0, 7, 8, 1000000, INT32_MAX}) {
    std::uint16_t entry = 0;
    run([&](RunContext& context) {
      read_date_entry(context.release_stamp, "\\samdbx.dat", n, entry);
      read_birth_day(context.release_stamp, n);
    });
  }
}

TEST(StationDates, DayOfYearAndLeapYears) {
  struct Case {
    int year, day_of_year, month, day;
  };
  // Day 60 is February 29 in the leap year 96 but March 1 in 97.
  for (Case c : {Case{96, 60, 2, 29}, Case{97, 60, 3, 1}, Case{0, 366, 12, 31}, Case{82, 58, 2, 27}, Case{99, 1, 1, 1},
                 Case{99, 365, 12, 31}}) {
    int month = 0, day = 0;
    ASSERT_EQ(day_of_year_to_date(c.year, c.day_of_year, month, day), 1) << c.year << " " << c.day_of_year;
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
  }
  int month = 0, day = 0;
  // A day outside the year returns 0: 366 in a common year, 367 in a leap year, and day 0.
  EXPECT_EQ(day_of_year_to_date(97, 366, month, day), 0);
  EXPECT_EQ(day_of_year_to_date(0, 367, month, day), 0);
  EXPECT_EQ(day_of_year_to_date(0, 0, month, day), 0);
  // The century rule holds for the bare numbers: 0 is divisible by 400, while 100 is divisible by
  // 100 but not by 400.
  EXPECT_EQ(is_leap_year(0), 1);
  EXPECT_EQ(is_leap_year(100), 0);
  EXPECT_EQ(is_leap_year(96), 1);
}

TEST(StationDates, YearsWidenAroundTheCurrentYear) {
  platform::set_fixed_clock_for_tests(MID_2024);
  // Forward picks the first year with these two digits that is not before 2024, so 23 has to go to
  // 2123. Back picks the last one not after 2024, so 25 falls to 1925; 24 stays 2024 both ways.
  EXPECT_EQ(widen_year_forward(99), 2099);
  EXPECT_EQ(widen_year_forward(23), 2123);
  EXPECT_EQ(widen_year_forward(24), 2024);
  EXPECT_EQ(widen_year_back(30), 1930);
  EXPECT_EQ(widen_year_back(24), 2024);
  EXPECT_EQ(widen_year_back(25), 1925);
  platform::set_fixed_clock_for_tests(std::nullopt);
}

TEST(CallsignForm, AcceptedAndRejectedWords) {
  struct Case {
    const char* line;
    const char* callsign;  // empty: rejected
  };
  for (Case c : {Case{"K1ABC", "K1ABC"}, Case{"KH6XYZ", "KH6XYZ"}, Case{"4X1AB", "4X1AB"}, Case{"2E0ABC", "2E0ABC"},
                 Case{"  k1abc", "K1ABC"}, Case{"K1ABC W2XYZ", "K1ABC"}, Case{"K1A", ""}, Case{"VE3ABCD", ""},
                 Case{"WA1B2C", ""}, Case{"ABCD", ""}, Case{"K1ABC/M", ""}, Case{"K1-ABC", ""}, Case{"4XAB", ""},
                 Case{"   ", ""}, Case{"", ""}, Case{"/K1ABC", ""}}) {
    // Room for six characters and the terminator. The filler makes sure that the empty string
    // expected for a rejected word was written by cut_callsign and was not there before.
    char output[7] = "XXXXXX";
    EXPECT_EQ(cut_callsign(c.line, output), c.callsign[0] != '\0' ? 1 : 0) << c.line;
    EXPECT_STREQ(output, c.callsign) << c.line;
  }
}

}  // namespace
