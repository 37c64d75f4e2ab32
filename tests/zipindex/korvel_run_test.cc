// Black-box runs of korvel over fixture callbooks: the whole console output byte for
// byte (date lines masked), the exit code, and TROQZIP.DAT byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fixture_callbook.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/zipindex/zip_index_fixture.h"

namespace {

using test_support::FixtureCallbook;
using test_support::ProgramResult;
using test_support::ScratchDir;
using zipindex_test::expected_run_output;
using zipindex_test::expected_zip_index;
using zipindex_test::mask_dates;

// Each test builds a small callbook in a fresh scratch directory, runs the korvel program as a
// child process and compares what it leaves behind with an expectation computed from the same zip
// texts. The position of a zip text in the list given to make_callbook is its record number, so
// the expected groups can be written down directly. Console output passes through mask_dates
// before it is compared with expected_run_output, while the index file is compared unmasked with
// expected_zip_index. Some tests change files between building the callbook and running the
// program, and that order matters.
const std::string STAMP = "TEST 2026-12-20\r\n";

// Gives bare names in a set, so two listings compare equal whatever order the file system returns
// them in. File contents are not looked at.
std::set<std::string> directory_entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

class KorvelRun : public ::testing::Test {
 protected:
  // The callbook goes into "sam" below the scratch directory, which is why the tests read the
  // results as "sam/TROQZIP.DAT".
  FixtureCallbook make_callbook(const std::vector<std::string>& zip_texts, const std::string& stamp = STAMP) {
    return test_support::make_fixture_callbook(scratch_, "sam", zipindex_test::stations_with_zips(zip_texts), stamp);
  }

  ProgramResult korvel(const FixtureCallbook& callbook, std::vector<std::string> arguments,
                       const std::string& working_directory) {
    test_support::ProgramRun run;
    // The program path must come first in argv; the caller's arguments follow it, and an empty
    // list gives a run without arguments.
    run.argv = {test_support::built_program("korvel")};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    run.working_directory = working_directory;
    run.environment = callbook.environment();
    return test_support::run_program(run);
  }

  // The usual run: in the SAM data directory, which is also the argument.
  ProgramResult korvel(const FixtureCallbook& callbook) {
    // With the argument and the working directory the same, a run cannot show which of the two
    // receives the index; the test with "..\\SAM" tells them apart.
    return korvel(callbook, {callbook.sam_directory}, callbook.sam_directory);
  }

  void expect_no_bucket_files(const std::string& directory) {
    for (const std::string& name : directory_entries(directory)) {
      // rfind with position 0 matches only at the start of the name. TROQZIP.DAT passes because
      // its fifth character is "Z" and not a dot. The match is case-sensitive, so a lower-case
      // bucket file needs a check of its own.
      EXPECT_NE(name.rfind("TROQ.", 0), 0u) << name << " left behind";
    }
  }

  ScratchDir scratch_;
};

TEST_F(KorvelRun, ArgumentCountOtherThanOneShowsUsageAndCreatesNothing) {
  FixtureCallbook callbook = make_callbook({"12345"});
  scratch_.make_dir("cwd");
  // One argument is the only accepted count, so it is tried from both sides, with none and with
  // two. Both runs share the directory "cwd", which must still be empty after each.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{callbook.sam_directory, "extra"}}) {
    ProgramResult result = korvel(callbook, arguments, scratch_.at("cwd"));
    EXPECT_EQ(result.output, "\n\nNeed to supply SAM path as arguement.\n\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(directory_entries(scratch_.at("cwd")).empty());
  }
}

TEST_F(KorvelRun, SamDirectoryLongerThanTheDosPathBufferIsRefusedBeforeAnythingIsCreated) {
  FixtureCallbook callbook = make_callbook({"12345"});
  scratch_.make_dir("cwd");
  // 69 characters is one more than the longest path accepted. The directory does not exist either,
  // so the expected message also shows that the length is checked before the path is opened.
  ProgramResult result = korvel(callbook, {std::string(69, 'd')}, scratch_.at("cwd"));
  EXPECT_EQ(result.output, "\n\nSAM path is longer than 68 characters.\n\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(directory_entries(scratch_.at("cwd")).empty());
}

TEST_F(KorvelRun, MissingSamdb1IsReportedWithItsPathAndExitCodeZero) {
  FixtureCallbook callbook = make_callbook({"12345"});
  scratch_.make_dir("empty");
  // "empty" is relative to the working directory, here the scratch root. The message joins it to
  // the file name with a backslash.
  ProgramResult result = korvel(callbook, {"empty"}, scratch_.path());
  EXPECT_EQ(result.output, "Error opening SAM data file empty\\samdb1.dat for validation.\n");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(KorvelRun, SamapiNotLoadedAfterTheStampAndBeforeTheBanner) {
  FixtureCallbook callbook = make_callbook({"12345"});
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("korvel"), callbook.sam_directory};
  run.working_directory = callbook.sam_directory;
  run.environment = callbook.environment();
  run.environment["SAMAPI"] = "77";  // the registry holds 153 only
  // Taken before the run, because the callbook's own files are already there and the directory
  // cannot simply be expected to be empty.
  const std::set<std::string> before = directory_entries(callbook.sam_directory);
  ProgramResult result = test_support::run_program(run);
  EXPECT_EQ(result.output, "\nVersion date is " + STAMP + "\n\n\n\nSAMAPI not loaded\n\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(directory_entries(callbook.sam_directory), before);
}

TEST_F(KorvelRun, EmptyCallbookGivesTheBareIndex) {
  FixtureCallbook callbook = make_callbook({});
  ProgramResult result = korvel(callbook);
  // Even without records, pass 1 shows the figure 0 once.
  EXPECT_EQ(mask_dates(result.output), expected_run_output(STAMP, {0}));
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.exit_code, 0);
  const std::string index = scratch_.read("sam/TROQZIP.DAT");
  // 144 header bytes and 100,000 start entries of 4 bytes make 400,144; nothing follows, as the
  // record list is empty.
  EXPECT_EQ(index.size(), 400144u);
  EXPECT_EQ(index, expected_zip_index(STAMP, {}));
  expect_no_bucket_files(callbook.sam_directory);
  EXPECT_FALSE(scratch_.exists("sam/TROQZIP.TMP"));
}

TEST_F(KorvelRun, FewerThanOneHundredRecordsCountOnePerRecordAfterTheFirst) {
  FixtureCallbook callbook = make_callbook({"99999", "00000", "12345", "12345", "50001"});
  ProgramResult result = korvel(callbook);
  EXPECT_EQ(mask_dates(result.output), expected_run_output(STAMP, {0, 1, 2, 3, 4}));
  EXPECT_EQ(result.exit_code, 0);
  // The list is ordered by zip code and not by record: it holds 1, 2, 3, 4, 0, since record 0 has
  // the highest code. Records 2 and 3 share 12345 and keep their ascending order.
  EXPECT_EQ(scratch_.read("sam/TROQZIP.DAT"),
            expected_zip_index(STAMP, {{0, {1}}, {12345, {2, 3}}, {50001, {4}}, {99999, {0}}}));
}

TEST_F(KorvelRun, ProgressOfALargerCallbookStepsByAHundredth) {
  // 300 records: step 3, so the figure rises at records 4, 7, ..., 298 and ends at 99.
  FixtureCallbook callbook = make_callbook(std::vector<std::string>(300, "60606"));
  ProgramResult result = korvel(callbook);
  std::vector<int> figures;
  for (int percent = 0; percent <= 99; ++percent) figures.push_back(percent);
  EXPECT_EQ(mask_dates(result.output), expected_run_output(STAMP, figures));
}

TEST_F(KorvelRun, ZipTextsThatAreNotFiveDigitsAreFiledByTheirCharacters) {
  FixtureCallbook callbook = make_callbook({"12345", "", "", "", "K1A0B1", "", "", ""});
  // Texts the callbook writer would not keep are put into the records directly.
  const std::vector<std::pair<std::int32_t, std::string>> odd_texts = {{1, "123"},   {2, " 1234"}, {3, "1234"},
                                                                       {5, "-1234"}, {6, " -123"}, {7, "+1234"}};
  // The patches must come after the callbook is built and before korvel runs. Records 0 and 4 keep
  // the texts given above.
  for (const auto& [record_number, text] : odd_texts)
    zipindex_test::patch_zip_text(callbook.sam_directory, record_number, text);
  ProgramResult result = korvel(callbook);
  EXPECT_EQ(result.exit_code, 0);
  const auto index = zipindex_test::decode_zip_index(scratch_.read("sam/TROQZIP.DAT"));
  EXPECT_EQ(index.group(12345), std::vector<std::int32_t>({0}));
  // The first two characters give the leading digits and the value of the text gives the last
  // three: "123" is 12 and 123, so 12123; "1234" is 12 and 234, so 12234. For " 1234" and "+1234"
  // the leading part is 1, which gives 1234.
  EXPECT_EQ(index.group(12123), std::vector<std::int32_t>({1}));
  EXPECT_EQ(index.group(1234), std::vector<std::int32_t>({2, 7}));
  EXPECT_EQ(index.group(12234), std::vector<std::int32_t>({3}));
  // Empty texts, Canadian postal codes and negative values all name zip code 00000.
  EXPECT_EQ(index.group(0), std::vector<std::int32_t>({4, 5, 6}));
  // Eight records went in, so none was dropped or listed twice.
  EXPECT_EQ(index.record_list.size(), 8u);
}

TEST_F(KorvelRun, GroupsAscendAfterManyFlushesOfOneBucket) {
  // 400 records in bucket 12, five zip codes interleaved: the bucket is flushed five
  // times and every group must still list its record numbers in ascending order.
  std::vector<std::string> zips;
  std::map<std::int32_t, std::vector<std::int32_t>> groups;
  const std::int32_t codes[] = {12999, 12000, 12500, 12001, 12998};
  for (std::int32_t r = 0; r < 400; ++r) {
    // Mixes the codes without a plain rotation: records 0 to 3 get 12999, 12500, 12998 and 12500.
    // As r only rises, the expected groups are ascending by construction.
    const std::int32_t code = codes[(r * 7 + r / 3) % 5];
    zips.push_back(std::to_string(code));
    groups[code].push_back(r);
  }
  FixtureCallbook callbook = make_callbook(zips);
  ProgramResult result = korvel(callbook);
  EXPECT_EQ(result.exit_code, 0);
  // 400 records are five full buckets of 75 and 25 pairs more, so the comparison also covers the
  // pairs left over after the last full flush.
  EXPECT_EQ(scratch_.read("sam/TROQZIP.DAT"), expected_zip_index(STAMP, groups));
}

TEST_F(KorvelRun, SecondRunReplacesTheWholeIndex) {
  FixtureCallbook callbook = make_callbook({"12345", "54321"});
  ASSERT_EQ(korvel(callbook).exit_code, 0);
  // A larger old file with another case of its name must not leave bytes behind.
  std::filesystem::remove(callbook.sam_directory + "/TROQZIP.DAT");
  // The new index has 400,152 bytes, two records of 4 bytes behind the fixed part. Written over
  // 500,000 bytes without truncation, it would keep a tail of 0x7f.
  scratch_.write("sam/troqzip.dat", std::string(500000, '\x7f'));
  ASSERT_EQ(korvel(callbook).exit_code, 0);
  EXPECT_EQ(scratch_.read("sam/troqzip.dat"), expected_zip_index(STAMP, {{12345, {0}}, {54321, {1}}}));
  EXPECT_FALSE(scratch_.exists("sam/TROQZIP.DAT"));
}

TEST_F(KorvelRun, StampIsTheFirstNineteenBytesOrTheLineWithItsEnd) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"RELEASE 2026-12-20 LONG LINE\n", "RELEASE 2026-12-20 "},
      {"R 2026\r\nsecond line\n", "R 2026\r\n"},
      {"NO LINE END", "NO LINE END"},
  };
  FixtureCallbook callbook = make_callbook({"12345"});
  for (const auto& [first_line, stamp] : cases) {
    // Only the stamp file changes; the zip text still comes from the callbook built above. Each
    // pass also replaces the index of the pass before, so the 8-byte stamp after the 19-byte one
    // shows that the rest of the header is zero again.
    scratch_.write("sam/samdb1.dat", first_line);
    ProgramResult result = korvel(callbook);
    EXPECT_EQ(mask_dates(result.output), expected_run_output(stamp, {0})) << first_line;
    EXPECT_EQ(scratch_.read("sam/TROQZIP.DAT"), expected_zip_index(stamp, {{12345, {0}}})) << first_line;
  }
}

TEST_F(KorvelRun, BucketFilesLeftByAnInterruptedRunAreNotIndexedAgain) {
  FixtureCallbook callbook = make_callbook({"12345", "12346"});
  // Pairs (12345, 7) and (12346, 9) in the bucket file layout, under two name cases.
  const std::string stale_pairs("\x39\x30\x00\x00\x07\x00\x00\x00\x3a\x30\x00\x00\x09\x00\x00\x00", 16);
  scratch_.write("sam/TROQ.12", stale_pairs);
  scratch_.write("sam/troq.5", stale_pairs);
  scratch_.write("sam/TROQZIP.TMP", "half a file");
  ProgramResult result = korvel(callbook);
  EXPECT_EQ(result.exit_code, 0);
  // Records 7 and 9 must not appear: had the old pairs been read, 12345 would list 7 beside 0 and
  // 12346 would list 9 beside 1.
  EXPECT_EQ(scratch_.read("sam/TROQZIP.DAT"), expected_zip_index(STAMP, {{12345, {0}}, {12346, {1}}}));
  expect_no_bucket_files(callbook.sam_directory);
  EXPECT_FALSE(scratch_.exists("sam/troq.5"));
}

TEST_F(KorvelRun, DosStyleArgumentFromAnotherDirectoryWritesIntoTheCurrentOne) {
  FixtureCallbook callbook = make_callbook({"12345"});
  scratch_.make_dir("out");
  // "..\\SAM" has to reach the directory "sam", so the backslash and the upper case are both
  // resolved. The argument says where to read; the index goes to the working directory.
  ProgramResult result = korvel(callbook, {"..\\SAM"}, scratch_.at("out"));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(scratch_.read("out/TROQZIP.DAT"), expected_zip_index(STAMP, {{12345, {0}}}));
  EXPECT_FALSE(scratch_.exists("sam/TROQZIP.DAT"));
}

}  // namespace
