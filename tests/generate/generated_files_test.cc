// The generated callbook read back: the published layouts (field counts, CR LF), the
// spread of cases an importer must meet, unique valid callsigns, consistent dates,
// the archives, and byte-identical output for one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "samapi/generate/civil_date.h"
#include "samapi/generate/generate_callbook.h"
#include "tests/generate/generated_rows.h"
#include "tests/support/scratch_dir.h"

namespace generate_tests {
namespace {

using samapi::generate::GenerateOptions;

// Generates one callbook of 2000 US licences and 300 Canadian stations and checks its files field
// by field. The GeneratedCallbook fixture builds it once for its whole suite and keeps the split
// rows of the three weekly files in static members that its tests share; the Canadian list and the
// archives are read from the scratch directory where needed. Row i of EN, AM and HD is the same
// licence, so tests use one index across the three tables, with fields addressed by zero-based
// position. The GenerateCallbook tests make their own output, to compare seeds and to try options
// that must be refused.
constexpr std::uint64_t RECORDS = 2000;
constexpr std::uint64_t CANADA_ROWS = 300;

// Asks for every kind of output at once, so that runs made with it differ in directory and seed
// alone.
GenerateOptions small_callbook(const std::string& out, std::uint64_t seed) {
  GenerateOptions options;
  options.out_directory = out;
  options.records = RECORDS;
  options.seed = seed;
  options.canada_rows = CANADA_ROWS;
  options.zip = true;
  options.dailies = {{"mon", 40}, {"tue", 30}};
  return options;
}

// The pattern fixes the place of each digit, which the substr offsets below depend on: 12/14/2025
// is read as year 2025, month 12, day 14 and gives day number 20436.
std::int32_t parse_date(const std::string& text) {
  static const std::regex date_format("[01][0-9]/[0-3][0-9]/(19|20)[0-9]{2}");
  EXPECT_TRUE(std::regex_match(text, date_format)) << text;
  return samapi::generate::day_number(
      {std::stoi(text.substr(6, 4)), std::stoi(text.substr(0, 2)), std::stoi(text.substr(3, 2))});
}

class GeneratedCallbook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new test_support::ScratchDir();
    std::string error;
    // Success is 1 here, unlike a program's exit code; a refusal returns 0 and puts its reason in
    // error.
    ASSERT_EQ(samapi::generate::generate_callbook(small_callbook(scratch_->at("out"), 7), error), 1) << error;
    for (const char* name : {"EN.dat", "AM.dat", "HD.dat"}) {
      for (const std::string& row : crlf_rows(scratch_->read(std::string("out/") + name)))
        rows_[name].push_back(split_fields(row, '|'));
    }
  }
  // Deletes the directory object that SetUpTestSuite allocated. Clearing the rows matters when the
  // suite is run again in one process, as with --gtest_repeat, because the set-up appends to the
  // tables.
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
    rows_.clear();
  }
  // The lookup is operator[], so a name that was not loaded gives an empty table and not an error.
  static const std::vector<std::vector<std::string>>& rows(const char* name) { return rows_[name]; }

  static test_support::ScratchDir* scratch_;
  static std::map<std::string, std::vector<std::vector<std::string>>> rows_;
};

test_support::ScratchDir* GeneratedCallbook::scratch_ = nullptr;
std::map<std::string, std::vector<std::vector<std::string>>> GeneratedCallbook::rows_;

TEST_F(GeneratedCallbook, UlsFilesHaveTheFccFieldCountsAndOneRowPerLicenceInStep) {
  const std::map<std::string, std::size_t> fields = {{"EN.dat", 30}, {"AM.dat", 18}, {"HD.dat", 59}};
  for (const auto& [name, count] : fields) {
    ASSERT_EQ(rows(name.c_str()).size(), RECORDS) << name;
    for (const auto& row : rows(name.c_str())) {
      ASSERT_EQ(row.size(), count) << name << " " << row[1];
      // The record type in field 0 equals the first two letters of the file name, so each row of
      // EN.dat starts with EN.
      ASSERT_EQ(row[0], name.substr(0, 2));
    }
  }
  // Field 1 is the USI and field 4 the callsign. Both have to agree at each index, since other
  // tests read the three tables with one index.
  for (std::size_t index = 0; index < RECORDS; ++index) {
    ASSERT_EQ(rows("EN.dat")[index][1], rows("HD.dat")[index][1]);
    ASSERT_EQ(rows("AM.dat")[index][1], rows("HD.dat")[index][1]);
    ASSERT_EQ(rows("EN.dat")[index][4], rows("HD.dat")[index][4]);
    ASSERT_EQ(rows("AM.dat")[index][4], rows("HD.dat")[index][4]);
  }
}

TEST_F(GeneratedCallbook, CanadianListHasTheIsedHeaderAndEighteenFields) {
  std::vector<std::string> lines = crlf_rows(scratch_->read("out/amateur_delim.txt"));
  // The header takes one line, so 300 stations make 301 lines and the loop below starts at 1.
  ASSERT_EQ(lines.size(), CANADA_ROWS + 1);
  EXPECT_EQ(lines[0],
            "callsign;first_name;surname;address_line;city;prov_cd;postal_code;qual_a;qual_b;qual_c;qual_d;qual_e;"
            "club_name;club_name_2;club_address;club_city;club_prov_cd;club_postal_code");
  const std::regex call("(VE[1-9]|VA[1-7]|VO[12]|VY[0-2])[A-Z]{2,3}");
  // The first letter of a Canadian postal code is never D, F, I, O, Q, U, W or Z.
  const std::regex postal("[ABCEGHJKLMNPRSTVXY][0-9][A-Z] [0-9][A-Z][0-9]");
  std::set<std::string> calls;
  int without_street = 0, clubs = 0, accented = 0;
  for (std::size_t line = 1; line < lines.size(); ++line) {
    std::vector<std::string> fields = split_fields(lines[line], ';');
    ASSERT_EQ(fields.size(), 18u) << lines[line];
    EXPECT_TRUE(std::regex_match(fields[0], call)) << fields[0];
    EXPECT_TRUE(calls.insert(fields[0]).second) << "repeated " << fields[0];
    // A filled club_name marks a club. Its postal code is then in field 17 with the other club
    // fields, and the name fields 1 and 2 hold the trustee; any other station has its postal code
    // in field 6.
    bool club = !fields[12].empty();
    clubs += club;
    if (club) {
      EXPECT_FALSE(fields[1].empty() || fields[2].empty()) << "club without trustee: " << lines[line];
      EXPECT_TRUE(std::regex_match(fields[17], postal)) << fields[17];
    } else {
      EXPECT_TRUE(std::regex_match(fields[6], postal)) << fields[6];
      without_street += fields[3].empty() && fields[4].empty();
    }
    accented += lines[line].find("\xC3") != std::string::npos;  // lead byte of é, è, ç, ô...
  }
  EXPECT_GT(without_street, 30);
  EXPECT_GT(clubs, 2);
  EXPECT_GT(accented, 10);
}

TEST_F(GeneratedCallbook, HoldsTheCasesAnImporterMustMeet) {
  const auto& en = rows("EN.dat");
  const auto& am = rows("AM.dat");
  const auto& hd = rows("HD.dat");
  std::map<std::string, std::vector<std::size_t>> by_call;
  std::set<std::string> active_calls;
  // This pass has to finish before the next loop, because a club's trustee may stand on a later
  // row than the club itself.
  for (std::size_t index = 0; index < hd.size(); ++index) {
    by_call[hd[index][4]].push_back(index);
    if (hd[index][5] == "A") active_calls.insert(hd[index][4]);
  }
  int clubs = 0, suffixes = 0, po_boxes = 0, expired = 0, cancelled = 0, vanity = 0, previous_calls = 0, shared = 0;
  for (std::size_t index = 0; index < en.size(); ++index) {
    // A B in field 23 picks out a club. Its name stands whole in field 7, while the personal name
    // fields 8 and 10 stay empty.
    if (en[index][23] == "B") {
      ++clubs;
      EXPECT_EQ(en[index][7].find(", "), std::string::npos) << "club named like a person: " << en[index][7];
      EXPECT_TRUE(en[index][8].empty() && en[index][10].empty());
      EXPECT_TRUE(am[index][5].empty()) << "club with an operator class";
      EXPECT_TRUE(active_calls.count(am[index][8])) << "trustee " << am[index][8] << " holds no active licence";
      EXPECT_FALSE(am[index][17].empty());
      EXPECT_FALSE(en[index][20].empty());
    } else {
      // A person's entity name starts with the surname, a comma and a space: for SMITH, 5 letters,
      // the first 7 characters are compared.
      EXPECT_EQ(en[index][7].substr(0, en[index][10].size() + 2), en[index][10] + ", ");
    }
    suffixes += !en[index][11].empty();
    // Field 15 is the street and field 19 the PO box; a row without the first needs the second.
    if (en[index][15].empty()) {
      ++po_boxes;
      EXPECT_FALSE(en[index][19].empty()) << "neither street nor PO box";
    }
    expired += hd[index][5] == "E";
    cancelled += hd[index][5] == "C";
    vanity += hd[index][6] == "HV";
    previous_calls += !am[index][15].empty();
  }
  for (const auto& [call, indices] : by_call) {
    ASSERT_LE(indices.size(), 2u) << call;
    if (indices.size() < 2) continue;
    ++shared;
    EXPECT_NE(hd[indices[0]][1], hd[indices[1]][1]);
    // True only when exactly one of the two licences is active: the left side asks whether the
    // first is, the right side whether the second is not.
    EXPECT_EQ(hd[indices[0]][5] == "A", hd[indices[1]][5] != "A") << call << ": one old licence, one current";
  }
  // These are lower bounds, so they show that each case occurs often enough without fixing the
  // generator's exact numbers.
  EXPECT_GT(clubs, 10);
  EXPECT_GT(suffixes, 10);
  EXPECT_GT(po_boxes, 3);
  EXPECT_GT(expired, 80);
  EXPECT_GT(cancelled, 40);
  EXPECT_GT(vanity, 100);
  EXPECT_GT(previous_calls, 100);
  EXPECT_GT(shared, 20);
  // Counts distinct callsigns a second way: the active ones, plus the inactive rows whose call is
  // not also active. With 1800 active and 50 shared calls among 2000 rows that is 1800 + (200 -
  // 50) = 1950.
  EXPECT_EQ(by_call.size(), active_calls.size() + (hd.size() - active_calls.size() - shared));
}

TEST_F(GeneratedCallbook, DatesAreTenYearTermsAndFitTheStatus) {
  const std::int32_t reference = samapi::generate::day_number({2025, 12, 14});
  for (const auto& row : rows("HD.dat")) {
    std::int32_t grant = parse_date(row[7]), expiry = parse_date(row[8]);
    // The term is counted in calendar years, since ten years hold two or three leap days and so
    // have no fixed length in days.
    EXPECT_EQ(expiry, samapi::generate::add_years(grant, 10)) << row[1];
    ASSERT_FALSE(row[42].empty() || row[43].empty());
    if (row[5] == "A") {
      EXPECT_TRUE(row[9].empty());
      EXPECT_GT(expiry, reference);
      EXPECT_LE(grant, reference);
    } else {
      // Field 9 is filled only for licences that are no longer active. Its date lies after the
      // grant and not after the reference day, and for an expired licence also after the expiry.
      std::int32_t cancelled = parse_date(row[9]);
      EXPECT_GT(cancelled, grant);
      EXPECT_LE(cancelled, reference);
      if (row[5] == "E") {
        EXPECT_GT(cancelled, expiry);
      }
    }
  }
}

TEST_F(GeneratedCallbook, ActiveCallsAreUniqueAndZipsShareTheirTown) {
  std::set<std::string> active;
  std::map<std::string, std::map<std::string, int>> towns_of_zip;
  for (std::size_t index = 0; index < RECORDS; ++index) {
    const auto& hd = rows("HD.dat")[index];
    if (hd[5] == "A") {
      EXPECT_TRUE(active.insert(hd[4]).second) << "two active licences for " << hd[4];
    }
    const auto& en = rows("EN.dat")[index];
    ASSERT_TRUE(en[18].size() == 5 || en[18].size() == 9) << en[18];
    // Only the first five digits form the key, so nine-digit codes count together with the plain
    // code of the same area.
    ++towns_of_zip[en[18].substr(0, 5)][en[16]];
  }
  int busy_zips = 0, stations = 0, in_usual_town = 0;
  for (const auto& [zip, towns] : towns_of_zip) {
    int total = 0, most = 0;
    for (const auto& [town, count] : towns) total += count, most = std::max(most, count);
    // Too few stations say nothing about a usual town: with two stations in two towns, most * 2
    // equals total and the check below would fail by chance.
    if (total < 5) continue;
    ++busy_zips;
    stations += total;
    in_usual_town += most;
    EXPECT_GT(most * 2, total) << zip << " has no usual town";
  }
  EXPECT_GT(busy_zips, 50);
  // A share above 85 percent in whole numbers: 90 of 100 stations compare as 9000 against 8500.
  EXPECT_GT(in_usual_town * 100, stations * 85);
}

TEST_F(GeneratedCallbook, WeeklyArchiveHoldsTheThreeFiles) {
  std::map<std::string, std::string> members = zip_members(scratch_->at("out/l_amat.zip"));
  // Checked before the lookups below, because members[name] would add an empty entry for a missing
  // file.
  ASSERT_EQ(members.size(), 3u);
  for (const char* name : {"EN.dat", "AM.dat", "HD.dat"})
    EXPECT_EQ(members[name], scratch_->read(std::string("out/") + name)) << name;
  EXPECT_EQ(zip_members(scratch_->at("out/amateur_delim.zip"))["amateur_delim.txt"],
            scratch_->read("out/amateur_delim.txt"));
}

TEST_F(GeneratedCallbook, DailiesChangeWeeklyLicencesAndAddNewOnes) {
  // The weekly state the dailies are measured against. A USI found here means a changed licence,
  // any other a new one. weekly_calls also holds the calls of inactive licences, so a new licence
  // may not take over an old call either.
  std::map<std::string, std::size_t> weekly_by_usi;
  std::set<std::string> weekly_calls;
  for (std::size_t index = 0; index < RECORDS; ++index) {
    weekly_by_usi[rows("HD.dat")[index][1]] = index;
    weekly_calls.insert(rows("HD.dat")[index][4]);
  }
  // Kept across both archives, so a USI can be new only once. usis_in_daily starts afresh for each
  // archive, which lets a weekly licence change on both days.
  std::set<std::string> new_usis;
  const std::map<std::string, std::size_t> dailies = {{"l_am_mon.zip", 40}, {"l_am_tue.zip", 30}};
  for (const auto& [archive, count] : dailies) {
    std::map<std::string, std::string> members = zip_members(scratch_->at("out/" + archive));
    ASSERT_EQ(members.size(), 3u) << archive;
    std::vector<std::string> en = crlf_rows(members["EN.dat"]), hd = crlf_rows(members["HD.dat"]);
    ASSERT_EQ(en.size(), count);
    ASSERT_EQ(crlf_rows(members["AM.dat"]).size(), count);
    int changed = 0, added = 0;
    std::set<std::string> usis_in_daily;
    for (std::size_t row = 0; row < count; ++row) {
      std::vector<std::string> entity = split_fields(en[row], '|'), header = split_fields(hd[row], '|');
      ASSERT_EQ(entity.size(), 30u);
      ASSERT_EQ(header.size(), 59u);
      EXPECT_TRUE(usis_in_daily.insert(entity[1]).second) << "USI twice in " << archive;
      auto weekly = weekly_by_usi.find(entity[1]);
      if (weekly == weekly_by_usi.end()) {
        ++added;
        EXPECT_TRUE(new_usis.insert(entity[1]).second) << "new USI in two dailies";
        EXPECT_FALSE(weekly_calls.count(entity[4])) << "new licence reuses " << entity[4];
        EXPECT_EQ(header[5], "A");
        EXPECT_EQ(header[7], header[43]) << "granted on the day of the daily";
      } else {
        ++changed;
        const auto& before = rows("EN.dat")[weekly->second];
        EXPECT_EQ(entity[4], before[4]);
        // A change is another street, another zip code or a cancellation, each measured against
        // the weekly row and not against an earlier daily.
        bool moved = entity[15] != before[15] || entity[18] != before[18];
        EXPECT_TRUE(moved || header[5] == "C") << "daily row without a change: " << en[row];
      }
    }
    EXPECT_GT(changed, 10) << archive;
    EXPECT_GT(added, 3) << archive;
  }
}

TEST(GenerateCallbook, SameSeedGivesTheSameBytesAndAnotherSeedOtherData) {
  test_support::ScratchDir scratch;
  std::string error;
  ASSERT_EQ(samapi::generate::generate_callbook(small_callbook(scratch.at("a"), 11), error), 1) << error;
  ASSERT_EQ(samapi::generate::generate_callbook(small_callbook(scratch.at("b"), 11), error), 1) << error;
  ASSERT_EQ(samapi::generate::generate_callbook(small_callbook(scratch.at("c"), 12), error), 1) << error;
  // Same seed as a and b, but without archives, dailies or the Canadian list.
  GenerateOptions plain = small_callbook(scratch.at("d"), 11);
  plain.zip = false;
  plain.dailies.clear();
  plain.canada_rows = 0;
  ASSERT_EQ(samapi::generate::generate_callbook(plain, error), 1) << error;

  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.at("a"))) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(scratch.read("a/" + name), scratch.read("b/" + name)) << name;
    ++files;
  }
  // Three .dat files, amateur_delim.txt, an archive for each of the two sets, and the two dailies.
  EXPECT_EQ(files, 8);
  EXPECT_NE(scratch.read("a/EN.dat"), scratch.read("c/EN.dat"));
  EXPECT_NE(scratch.read("a/amateur_delim.txt"), scratch.read("c/amateur_delim.txt"));
  // The weekly files do not depend on what else was asked for.
  for (const char* name : {"EN.dat", "AM.dat", "HD.dat"})
    EXPECT_EQ(scratch.read(std::string("a/") + name), scratch.read(std::string("d/") + name)) << name;
}

TEST(GenerateCallbook, RefusesUnsafeDailyNamesAndImpossibleSizes) {
  test_support::ScratchDir scratch;
  struct Case {
    std::uint64_t records, canada;
    const char* daily;
  };
  // Each case has a single bad value, a daily name or a size one past its limit, so the refusal
  // can be put down to that value.
  const Case cases[] = {
      {10, 0, "../mon"},
      {10, 0, ".hidden"},
      {10, 0, "a/b"},
      {10, 0, ""},
      {samapi::generate::max_generated_records() + 1, 0, "mon"},
      {10, samapi::generate::max_generated_canada_rows() + 1, "mon"},
  };
  for (const Case& c : cases) {
    GenerateOptions options;
    options.out_directory = scratch.at("out");
    options.records = c.records;
    options.canada_rows = c.canada;
    options.dailies = {{c.daily, 1}};
    std::string error;
    EXPECT_EQ(samapi::generate::generate_callbook(options, error), 0) << c.daily;
    EXPECT_FALSE(error.empty());
  }
  // All cases share one output directory, so this single check covers them all.
  EXPECT_FALSE(scratch.exists("out/EN.dat"));
}

}  // namespace
}  // namespace generate_tests
