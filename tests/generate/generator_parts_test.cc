// Unit tests of the generator's pure parts: the permutation that keeps callsigns
// unique, the calendar arithmetic of licence dates, and the callsign formats.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "samapi/generate/civil_date.h"
#include "samapi/generate/keyed_permutation.h"
#include "samapi/generate/us_callsign_space.h"

namespace samapi::generate {
namespace {

// A collision here would hand one callsign to two licences.
TEST(KeyedPermutation, IsABijectionOnDomainsOfAwkwardSizes) {
  // Since size images are drawn, all below size and none repeated, they fill the whole domain; no
  // separate search for missed values is needed.
  for (std::uint64_t size : {1ull, 2ull, 3ull, 1000ull, 18252ull}) {
    KeyedPermutation permutation(size, 12345);
    std::vector<bool> seen(size, false);
    for (std::uint64_t index = 0; index < size; ++index) {
      std::uint64_t image = permutation.apply(index);
      // Has to stop the test here, because image is the index into seen on the next line.
      ASSERT_LT(image, size);
      ASSERT_FALSE(seen[image]) << "size " << size << " index " << index;
      seen[image] = true;
    }
  }
}

TEST(KeyedPermutation, DependsOnTheKey) {
  KeyedPermutation first(1000, 1), second(1000, 2);
  int differing = 0;
  // Two unrelated orders of 1000 values agree at a given index about once in 1000, so about 0.1
  // matches are expected in 100 and the bound of 90 leaves wide room.
  for (std::uint64_t index = 0; index < 100; ++index) differing += first.apply(index) != second.apply(index);
  EXPECT_GT(differing, 90);
}

TEST(CivilDate, DayNumbersRoundTripAndFormat) {
  struct Case {
    CivilDate date;
    std::int32_t day_number;
    const char* text;
  };
  // Day 0 is 1970-01-01. The leap day of 2000 checks out by hand: 30 * 365 + 7 leap days = 10957
  // for January 1, plus 31 + 28 gives 11016.
  const Case cases[] = {
      {{1970, 1, 1}, 0, "01/01/1970"},
      {{2000, 2, 29}, 11016, "02/29/2000"},
      {{2025, 12, 14}, 20436, "12/14/2025"},
      {{1999, 12, 31}, 10956, "12/31/1999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_number(c.date), c.day_number) << c.text;
    CivilDate back = civil_date(c.day_number);
    // Packs a date into one number, 2025-12-14 into 20251214, so that one comparison covers year,
    // month and day.
    EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day, c.date.year * 10000 + c.date.month * 100 + c.date.day);
    std::string text;
    append_date(text, c.day_number);
    EXPECT_EQ(text, c.text);
  }
}

TEST(CivilDate, TenYearTermKeepsTheDayAndClampsTheLeapDay) {
  std::string text;
  // append_date adds to the text without clearing it, so the three results run together. 2026 and
  // 2018 have no February 29, hence the 28th; the last call also goes backwards.
  append_date(text, add_years(day_number({2016, 2, 29}), 10));
  append_date(text, add_years(day_number({2014, 10, 29}), 10));
  append_date(text, add_years(day_number({2020, 2, 29}), -2));
  EXPECT_EQ(text, "02/28/202610/29/202402/28/2018");
}

TEST(UsCallsignSpace, CallsFollowUsFormatsAndDoNotRepeat) {
  // 1x2, 1x3 (K, N, W); 2x1, 2x2 (AA-AL, K, N, W); 2x3 (K, N, W only).
  const std::regex valid("[KNW][0-9][A-Z]{2,3}|(A[A-L]|[KNW][A-Z])[0-9][A-Z]{1,2}|[KNW][A-Z][0-9][A-Z]{3}");
  UsCallsignSpace space(99);
  std::set<std::string> seen;
  std::set<char> first_letters;
  for (std::uint64_t slot = 0; slot < 20000; ++slot) {
    // Both calls of a slot go into the same set, so the two kinds may not overlap either: 20000
    // slots must give 40000 different calls.
    for (const UsCallsign& call : {space.vanity(slot), space.sequential(slot)}) {
      std::string text(call.view());
      ASSERT_TRUE(std::regex_match(text, valid)) << text;
      ASSERT_TRUE(seen.insert(text).second) << "repeated " << text;
      EXPECT_EQ(call.district, text[text.find_first_of("0123456789")] - '0');
      first_letters.insert(text[0]);
    }
  }
  EXPECT_EQ(first_letters, (std::set<char>{'A', 'K', 'N', 'W'}));
}

TEST(UsCallsignSpace, GroupCodeFollowsTheFormat) {
  UsCallsignSpace space(5);
  for (std::uint64_t slot = 0; slot < 5000; ++slot) {
    UsCallsign call = space.vanity(slot);
    std::string text(call.view());
    std::size_t digit = text.find_first_of("0123456789"), suffix = text.size() - digit - 1;
    // Three letters after the digit give C; two after a two-letter prefix not starting with A give
    // B; the rest give A. W1AW has its digit at index 1 and a suffix of 2, so A.
    char expected = suffix == 3 ? 'C' : (digit == 2 && suffix == 2 && text[0] != 'A') ? 'B' : 'A';
    ASSERT_EQ(call.group_code, expected) << text;
    // A sequential call carries D whatever its format.
    ASSERT_EQ(space.sequential(slot).group_code, 'D');
  }
}

}  // namespace
}  // namespace samapi::generate
