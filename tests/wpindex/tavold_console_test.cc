// Golden runs of TAVOLD: a data file in, the exact console output, exit code and index
// out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/wpindex/white_pages_fixture.h"

namespace wpindex_test {
namespace {

// Runs the program on data files built record by record and compares the whole console output, the
// exit code and the index with expectations written out by hand. The case table pairs a data file
// with its report, counts and index, and one test runs each case in its own scratch directory.
// Further tests cover the progress line, arguments that end the run early and surplus arguments. A
// run that writes its index is expected to exit with 1, one that ends early with 0.
std::string records(const std::vector<std::string>& callsigns) {
  std::string bytes;
  for (const std::string& callsign : callsigns) bytes += white_pages_record(callsign);
  return bytes;
}

struct GoldenCase {
  const char* name;
  std::string data_file;
  // What the run prints between the reading line and the writing line.
  std::string reading_report;
  // Whole records in the data file, dropped ones included.
  long total;
  // Records that get an index entry; equal callsigns count separately.
  long kept;
  std::string index;
};

std::vector<GoldenCase> golden_cases() {
  std::vector<GoldenCase> cases;
  // Without records the final count line is still printed, and the index exists with no bytes.
  cases.push_back({"empty_data_file", "", "\nRecords        0\n", 0, 0, ""});

  std::vector<std::string> hundred;
  std::string hundred_index;
  for (int i = 0; i < 100; ++i) {
    char callsign[8];
    std::snprintf(callsign, sizeof callsign, "W%03d", 99 - i);
    hundred.push_back(callsign);
  }
  // Callsigns fall from W099 in record 0 to W000 in record 99, so walking the records backwards
  // gives the ascending order of the index.
  for (int i = 99; i >= 0; --i) hundred_index += index_entry(hundred[static_cast<std::size_t>(i)], i);
  // Record 100 triggers the progress line, which ends in a carriage return, and the final line
  // then repeats the same count with a newline.
  cases.push_back({"exactly_one_hundred_records", records(hundred), "\nRecords      100\rRecords      100\n", 100, 100,
                   hundred_index});

  // The tail is one byte short of a 194-byte record. It starts with K, so a reader that took it
  // for a record would keep it and report 3.
  cases.push_back({"trailing_piece_is_no_record", records({"K1ABC", "N2XYZ"}) + std::string(193, 'K'),
                   "\nRecords        2\n", 2, 2, index_entry("K1ABC", 0) + index_entry("N2XYZ", 1)});

  // V, A, K, N and W pass as first byte; lower case, a digit, a space, a zero byte, Q and Z do
  // not. Record numbers count the dropped records too, so the two kept callsigns carry 5 and 6,
  // not 0 and 1.
  cases.push_back({"only_five_capitals_pass",
                   records({"k1abc", "1ABC", " K1AB", std::string(1, '\0') + "K1", "QABC", "VE3XX", "AA1A", "ZS6A"}),
                   "\nRecords        8\n", 8, 2, index_entry("AA1A", 6) + index_entry("VE3XX", 5)});

  // The first W1AW, record 0, prints nothing; records 2 and 3 print one line each, however many
  // equals are already there. Each goes in front of its equals, giving 3, 2, 0.
  cases.push_back({"three_equal_callsigns_later_first", records({"W1AW", "K1A", "W1AW", "W1AW"}),
                   "\nDupe W1AW\nDupe W1AW\nRecords        4\n", 4, 4,
                   index_entry("K1A", 1) + index_entry("W1AW", 3) + index_entry("W1AW", 2) + index_entry("W1AW", 0)});

  // The zero byte after a shorter callsign compares below any further character, so K comes before
  // KA and KA before KA1.
  cases.push_back({"prefix_sorts_first", records({"KA1", "KA", "K"}), "\nRecords        3\n", 3, 3,
                   index_entry("K", 2) + index_entry("KA", 1) + index_entry("KA1", 0)});

  // Bytes compare as unsigned: Z is 0x5A, then 0x80, then 0xC3. As signed values the last two
  // would be negative and sort before Z.
  cases.push_back({"bytes_above_127_sort_last", records({"K\xC3\xA9", "KZ", "K\x80"}), "\nRecords        3\n", 3, 3,
                   index_entry("KZ", 1) + index_entry("K\x80", 2) + index_entry("K\xC3\xA9", 0)});

  // Seven characters leave no room for the terminator in the entry; 31 characters
  // leave none in the record before the home BBS.
  cases.push_back({"callsign_too_long_is_skipped", records({"KA1ABCD", "W1AW", std::string(32, 'N'), "KA1ABC"}),
                   "\nSkipped record 0: callsign too long\nSkipped record 2: callsign too long\nRecords        4\n", 4,
                   2, index_entry("KA1ABC", 3) + index_entry("W1AW", 1)});
  return cases;
}

TEST(TavoldGolden, RunsGiveExactOutputAndIndex) {
  for (const GoldenCase& golden : golden_cases()) {
    SCOPED_TRACE(golden.name);
    test_support::ScratchDir scratch;
    scratch.write("wp/TROQ_WP.DAT", golden.data_file);
    const std::string directory = scratch.at("wp");
    test_support::ProgramResult result = run_tavold({directory});
    EXPECT_EQ(result.output, banner() + reading_line(directory) + golden.reading_report + writing_line(directory) +
                                 totals(golden.total, golden.kept));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_code, 1);
    // The empty case expects an index of no bytes, so existence is checked separately from the
    // contents.
    ASSERT_TRUE(scratch.exists("wp/TROQ_WP.NDX"));
    EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX"), golden.index);
    EXPECT_FALSE(scratch.exists("wp/TROQ_WP.$$$"));
  }
}

TEST(TavoldGolden, ProgressLineEveryHundredRecords) {
  test_support::ScratchDir scratch;
  // Record 0 is W1ONE and records 1 to 249 are K1DUP, which makes 248 duplicates.
  std::vector<std::string> callsigns(250, "K1DUP");
  callsigns[0] = "W1ONE";
  scratch.write("wp/TROQ_WP.DAT", records(callsigns));
  const std::string directory = scratch.at("wp");
  std::string expected_report = "\n";
  // Here i is the number of records read so far. At 2 the first K1DUP has nothing to match; from 3
  // on, a Dupe line comes before any progress line for the same record.
  for (int i = 2; i <= 250; ++i) {
    if (i > 2) expected_report += "Dupe K1DUP\n";
    // Six spaces match the program's padding only for three-digit counts, which holds for 100 and
    // 200.
    if (i % 100 == 0) expected_report += "Records      " + std::to_string(i) + "\r";
  }
  expected_report += "Records      250\n";
  test_support::ProgramResult result = run_tavold({directory});
  EXPECT_EQ(result.output,
            banner() + reading_line(directory) + expected_report + writing_line(directory) + totals(250, 250));
  EXPECT_EQ(result.exit_code, 1);
}

TEST(TavoldGolden, ArgumentsThatEndTheRunEarly) {
  struct EarlyCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
  };
  test_support::ScratchDir scratch;
  scratch.write("TROQ_WP.NDX", "earlier index");
  scratch.write("TROQ_WP.DAT", white_pages_record("K1ABC"));
  // Pads the path to exactly 68 characters, one over the limit. The scratch path must be shorter
  // than 67 characters to leave room for a name.
  const std::string long_directory = scratch.path() + "/" + std::string(68 - scratch.path().size() - 1, 'd');
  scratch.make_dir(long_directory.substr(scratch.path().size() + 1));
  // A valid data file is in place, so the length of the path is the only reason for this run to
  // stop.
  scratch.write(long_directory.substr(scratch.path().size() + 1) + "/TROQ_WP.DAT", white_pages_record("K1ABC"));
  // A missing or too long argument ends the run before the banner; a directory without a data file
  // ends it after the banner, before the reading line.
  const std::vector<EarlyCase> cases = {
      {"no_argument",
       {},
       "Improper usage\nWP Directory must be supplied as an arguement\nExample: TAVOLD E:\\FBB\\SYSTEM\\WP\n"},
      {"missing_data_file", {scratch.at("nowhere")}, banner()},
      {"directory_is_a_file", {scratch.at("TROQ_WP.NDX")}, banner()},
      {"directory_too_long", {long_directory}, "WP Directory is longer than 67 characters\n"},
  };
  for (const EarlyCase& early : cases) {
    SCOPED_TRACE(early.name);
    test_support::ProgramResult result = run_tavold(early.arguments);
    EXPECT_EQ(result.output, early.output);
    EXPECT_EQ(result.exit_code, 0);
  }
  // Checked after all four runs, since they share one scratch directory.
  EXPECT_EQ(scratch.read("TROQ_WP.NDX"), "earlier index");
  EXPECT_FALSE(scratch.exists(long_directory.substr(scratch.path().size() + 1) + "/TROQ_WP.NDX"));
}

TEST(TavoldGolden, ArgumentsAfterTheFirstAreIgnored) {
  test_support::ScratchDir scratch;
  scratch.write("TROQ_WP.DAT", white_pages_record("K1ABC"));
  test_support::ProgramResult result = run_tavold({scratch.path(), "extra", "words"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(scratch.read("TROQ_WP.NDX"), index_entry("K1ABC", 0));
}

}  // namespace
}  // namespace wpindex_test
