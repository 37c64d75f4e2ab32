// Black-box runs of brevix in a scratch installation: arguments and files in, standard
// output byte for byte, exit code and the state file out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/server_spine/spine_tree.h"
#include "tests/support/fixture_callbook.h"

namespace spine_test {
namespace {

// Starts the real program in a fresh directory tree for each run and compares its output, exit
// code and files with the expected ones. A table covers the ordinary command lines; the tests
// after it plant odd files, callsigns and settings that a table row cannot express. The dialogue
// lives on only in the state file between runs, so most cases check that file as well as the text.
// Message numbers carry an E or an F in front, which shows whether the English or the French
// message file was used.
const std::string USAGE_HEAD =
    "\n"
    "BREVIX.EXE Version 1.10 - callbook lookup for packet BBS users, free for amateur radio use\n"
    "Station data by courtesy of the makers of the SAM callbook database\n"
    "and of SAMAPI, the callbook interface through which it is read.\n"
    "\nIncorrect usage, please see doc file.\n"
    "\n";
// Built from USAGE_HEAD, so it has to stand below it: strings at namespace scope are initialised
// from top to bottom within a file.
const std::string USAGE_WITHOUT_CALLBOOK = USAGE_HEAD +
                                           "-1 The callbook service is not answering.\n"
                                           "Please tell the sysop. Back to the BBS.\n"
                                           "SAMAPI not loaded\n";
const std::string FIRST_TURN_EN = "BREVIX.EXE Version 1.10\n\n[E2] U=N0CALL I=Pat c=Testville V=Jean O=N0SYS\n[E3]\n";
const std::string FIRST_TURN_FR =
    "BREVIX.EXE Version 1.10\n\n[F2] U=VE2XYZ I=Jacques c=Testville V=Jean O=N0SYS\n[F3]\n";

// The state record after a first turn: 47 bytes, all zero except bytes 8 to 11, whose set bits
// read as -1 in a signed 32-bit field.
std::string first_turn_record() {
  std::string record(47, '\0');
  record.replace(8, 4, "\xff\xff\xff\xff");
  return record;
}

// The state is the first two bytes, low byte first. State 0 gives exactly the first-turn record.
std::string state_record(std::int16_t state) {
  std::string record = first_turn_record();
  record[0] = static_cast<char>(state & 0xff);
  record[1] = static_cast<char>((state >> 8) & 0xff);
  return record;
}

struct RunCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // The callsign comes first, then the turn counter; the fourth picks the user's record, and
  // whatever follows is the line typed.
  std::vector<std::string> arguments;
  std::string state_before;  // written to STATE/N0CALL first when not empty
  std::string expected_output;
  int expected_exit;
  std::string state_after;  // expected STATE/N0CALL; empty: must not exist
};

class BrevixRun : public ::testing::TestWithParam<RunCase> {};

// Each case gets a tree of its own, so no state file is carried over from one row to the next.
TEST_P(BrevixRun, PrintsExitsAndLeavesStateFile) {
  const RunCase& c = GetParam();
  SpineTree tree;
  if (!c.state_before.empty()) tree.dir().write("bbs/STATE/N0CALL", c.state_before);
  test_support::ProgramResult result = tree.run(c.arguments);
  EXPECT_EQ(result.output, c.expected_output);
  EXPECT_EQ(result.exit_code, c.expected_exit);
  if (c.state_after.empty()) {
    EXPECT_FALSE(tree.dir().exists("bbs/STATE/N0CALL"));
  } else {
    EXPECT_EQ(tree.dir().read("bbs/STATE/N0CALL"), c.state_after);
  }
}

const std::string MENU = state_record(0);
const std::string LAST_NAME = state_record(2);
// The report names the file by its DOS path, not by its place in the scratch tree. A state file
// that is too short and one that is no regular file get the same text.
const std::string MISSING_STATE = "C:\\STATE\\N0CALL [E19]\n[E17]\n";

// The counter decides the path: 0 starts afresh, up to 50 is a turn, and 51 ends with code 2
// without touching the file. It is cut to 16 bits, so 65536 counts as 0, as does a word that is no
// number; -3 is still a turn. A state file of 46 bytes, one short of a record, is treated as
// missing and left as it was. With no words, or a lone carriage return, the line is empty and gets
// [E18].
INSTANTIATE_TEST_SUITE_P(
    Cases, BrevixRun,
    ::testing::Values(
        RunCase{"no_arguments_without_callbook", {}, "", USAGE_WITHOUT_CALLBOOK, 0, ""},
        RunCase{"three_arguments_are_usage", {"N0CALL", "1", "0"}, "", USAGE_WITHOUT_CALLBOOK, 0, ""},
        RunCase{"first_turn_ignores_words",
                {"N0CALL", "0", "0", "0", "some", "words"},
                "",
                FIRST_TURN_EN,
                1,
                first_turn_record()},
        RunCase{"first_turn_overwrites_old_dialogue",
                {"N0CALL", "0", "0", "0"},
                state_record(5),
                FIRST_TURN_EN,
                1,
                first_turn_record()},
        RunCase{"counter_abc_is_zero", {"N0CALL", "abc", "0", "0"}, "", FIRST_TURN_EN, 1, first_turn_record()},
        RunCase{"counter_65536_is_zero", {"N0CALL", "65536", "0", "0"}, "", FIRST_TURN_EN, 1, first_turn_record()},
        RunCase{"counter_51_disconnects_silently", {"N0CALL", "51", "0", "0"}, MENU, "", 2, MENU},
        RunCase{"counter_50_is_a_turn", {"N0CALL", "50", "0", "0"}, MENU, "[E18]\n[E3]\n", 1, MENU},
        RunCase{"counter_minus_3_is_a_turn", {"N0CALL", "-3", "0", "0", "\r"}, MENU, "[E18]\n[E3]\n", 1, MENU},
        // The BBS's carriage return is no part of the line: "c\r" is the one-letter command.
        RunCase{"carriage_return_dropped", {"N0CALL", "1", "0", "0", "c\r"}, LAST_NAME, "[E5]\n", 1, state_record(1)},
        RunCase{"lone_carriage_return_word_dropped",
                {"N0CALL", "1", "0", "0", "c", "\r"},
                LAST_NAME,
                "[E5]\n",
                1,
                state_record(1)},
        RunCase{"missing_state_file", {"N0CALL", "3", "0", "0", "c"}, "", MISSING_STATE, 0, ""},
        RunCase{"short_state_file",
                {"N0CALL", "3", "0", "0", "c"},
                std::string(46, '\0'),
                MISSING_STATE,
                0,
                std::string(46, '\0')},
        RunCase{"record_beyond_end_empties_user_texts",
                {"N0CALL", "0", "0", "7"},
                "",
                "BREVIX.EXE Version 1.10\n\n[E2] U= I= c=Testville V=Jean O=N0SYS\n[E3]\n",
                1,
                first_turn_record()},
        RunCase{"french_user_gets_french_file", {"N0CALL", "0", "0", "1"}, "", FIRST_TURN_FR, 1, first_turn_record()},
        RunCase{
            "french_user_gets_french_failure_report",
            {"N0CALL", "3", "0", "1"},
            "",
            "C:\\STATE\\N0CALL [F19]\n[F17]\n",
            0,
            "",
        }),
    [](const ::testing::TestParamInfo<RunCase>& row) { return std::string(row.param.name); });

// Whatever stands in the state directory under the user's name (also in another case,
// which the lookup finds) that is not a regular file is refused through the state file's
// failure report, on the first turn and on later ones, and nothing is written through it.
TEST(BrevixStateFile, RefusesLinksAndFilesThatAreNotRegular) {
  namespace fs = std::filesystem;
  struct Planted {
    const char* name;
    const char* entry;  // in bbs/STATE
    // Receives the full path at which to create the entry. It is a plain function pointer, so the
    // lambdas may not capture anything.
    void (*plant)(SpineTree&, const std::string& at);
  };
  // The cases fail in different ways if followed: a link would reach the victim, a dangling one
  // would create a new file, and opening a fifo with nobody at the other end can block the run for
  // good.
  const std::vector<Planted> cases = {
      {"link_to_a_file", "N0CALL",
       [](SpineTree& t, const std::string& at) { fs::create_symlink(t.dir().at("victim"), at); }},
      {"lower_case_link", "n0call",
       [](SpineTree& t, const std::string& at) { fs::create_symlink(t.dir().at("victim"), at); }},
      {"dangling_link", "N0CALL",
       [](SpineTree& t, const std::string& at) { fs::create_symlink(t.dir().at("created"), at); }},
      {"fifo", "N0CALL", [](SpineTree&, const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
      {"directory", "N0CALL", [](SpineTree&, const std::string& at) { fs::create_directory(at); }},
  };
  for (const Planted& c : cases) {
    // "0" is the first turn, which would write through the entry, and "3" a later one, which would
    // read it first.
    for (const char* turn : {"0", "3"}) {
      SCOPED_TRACE(std::string(c.name) + " turn " + turn);
      SpineTree tree;
      // The victim begins with a complete state record, so a program that followed the link would
      // find a usable dialogue and not fail by chance.
      tree.dir().write("victim", state_record(5) + "victim's own bytes");
      c.plant(tree, tree.dir().at(std::string("bbs/STATE/") + c.entry));
      test_support::ProgramResult result = tree.run({"N0CALL", turn, "0", "0", "c"});
      EXPECT_EQ(result.output, MISSING_STATE);
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(tree.dir().read("victim"), state_record(5) + "victim's own bytes");
      EXPECT_FALSE(tree.dir().exists("created"));
    }
  }
}

TEST(BrevixUsage, ShowsTheVersionOfALoadedCallbook) {
  SpineTree tree;
  test_support::FixtureCallbook callbook = test_support::make_fixture_callbook(tree.dir(), "sam", {});
  // The environment of the fixture lets the program find the callbook; the rest of the usage text
  // is the same as without one.
  test_support::ProgramResult result = tree.run({}, callbook.environment());
  EXPECT_EQ(result.output, USAGE_HEAD + "Present SAMAPI version is 100\n\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(BrevixStateFile, SuffixBecomesTheExtension) {
  SpineTree tree;
  test_support::ProgramResult result = tree.run({"N0CALL-12", "0", "0", "0"});
  EXPECT_EQ(result.exit_code, 1);
  // The hyphen turns into a dot, so N0CALL-12 has a state file apart from that of plain N0CALL.
  EXPECT_EQ(tree.dir().read("bbs/STATE/N0CALL.12"), first_turn_record());
}

// A callsign is part of a file name: anything a BBS would not give is refused before
// a file is touched.
TEST(BrevixStateFile, RefusesCallsignsThatAreNoCallsigns) {
  struct Hostile {
    std::string callsign;
    // The file name as the report prints it: hyphens have become dots, and the tab shows as a
    // question mark.
    std::string shown;
  };
  // Among these are path separators, a second suffix, a base of eight characters with a suffix, an
  // empty base and an empty callsign.
  const std::vector<Hostile> cases = {
      {"../x", "C:\\STATE\\../x"},
      {"A/B", "C:\\STATE\\A/B"},
      {"N0\\X", "C:\\STATE\\N0\\X"},
      {"N0CALL-1-2", "C:\\STATE\\N0CALL.1.2"},
      {"N0CALLXY-12", "C:\\STATE\\N0CALLXY.12"},
      {"-3", "C:\\STATE\\.3"},
      {"N0\tX", "C:\\STATE\\N0?X"},
      {"", "C:\\STATE\\"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.callsign);
    SpineTree tree;
    test_support::ProgramResult result = tree.run({c.callsign, "0", "0", "0"});
    EXPECT_EQ(result.output, c.shown + " [E19]\n[E17]\n");
    EXPECT_EQ(result.exit_code, 0);
    // Checks the whole directory and not one name, since a refused callsign might have produced a
    // file under some other name.
    EXPECT_TRUE(std::filesystem::is_empty(tree.dir().at("bbs/STATE")));
  }
}

TEST(BrevixStateFile, PrefixAndCallsignTooLongForTheNameAreRefused) {
  SpineTree tree;
  // 9 + 66 characters of prefix and the 6 of the callsign make 81. The report still shows the name
  // in full, not cut to the size of a buffer.
  const std::string prefix = "C:\\STATE\\" + std::string(66, 'P');
  tree.dir().write("pg/BREVIX.CFG", test_config(prefix));
  test_support::ProgramResult result = tree.run({"N0CALL", "0", "0", "0"});
  EXPECT_EQ(result.output, prefix + "N0CALL [E19]\n[E17]\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(BrevixLanguage, LanguagesWithoutTheirOwnFileTakeTheDefault) {
  // One number just has no file of its own, and 0xFF is the largest a byte can hold; both fall
  // back to the English texts.
  for (std::uint8_t language : {std::uint8_t{2}, std::uint8_t{0xFF}}) {
    SCOPED_TRACE(static_cast<int>(language));
    SpineTree tree;
    tree.dir().write("bbs/SYSTEM/INF.SYS", test_support::user_file_bytes({{"N0CALL", language, "Pat"}}));
    EXPECT_EQ(tree.run({"N0CALL", "0", "0", "0"}).output, FIRST_TURN_EN);
  }
}

TEST(BrevixStartUp, InitLineFiveKeepsItsTrailingBlanks) {
  SpineTree tree;
  // The remark is cut off at the semicolon but the three blanks before it stay in the path, so
  // INF.SYS is looked for under a name that does not exist.
  tree.dir().write("bbs/INIT.SRV", "1\n2\n3\nTestville\nC:\\SYSTEM\\   ; remark\n");
  test_support::ProgramResult result = tree.run({"N0CALL", "0", "0", "0"});
  EXPECT_EQ(result.output, "C:\\SYSTEM\\   INF.SYS [E19]\n[E17]\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(BrevixStartUp, MissingFilesAreReportedInTheirOrder) {
  SpineTree tree;
  std::filesystem::remove(tree.dir().at("bbs/MSG/EN.TXT"));
  // Without the message file there are no numbered texts to print, so a fixed sentence reports it.
  EXPECT_EQ(tree.run({"N0CALL", "0", "0", "0"}).output, "Cannot open C:\\MSG\\EN.TXT");
  // With the texts restored, the next missing file is reported through [E19] and [E17] again.
  // Neither run got as far as creating a state file.
  tree.dir().write("bbs/MSG/EN.TXT", test_message_file("E"));
  std::filesystem::remove(tree.dir().at("bbs/INIT.SRV"));
  test_support::ProgramResult result = tree.run({"N0CALL", "0", "0", "0"});
  EXPECT_EQ(result.output, "C:\\INIT.SRV [E19]\n[E17]\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(std::filesystem::is_empty(tree.dir().at("bbs/STATE")));
}

// Where BREVIX.CFG is found: beside the program, in the current directory, along PATH.
TEST(BrevixConfigSearch, BesideThenCurrentDirectoryThenPath) {
  SpineTree tree;
  // The tree comes with a configuration beside the program, which would win each time, so it is
  // taken away first.
  std::filesystem::remove(tree.dir().at("pg/BREVIX.CFG"));
  test_support::ProgramRun program;
  program.argv = {tree.dir().at("pg/brevix"), "N0CALL", "0", "0", "0"};
  program.working_directory = tree.dir().at("cwd");
  tree.dir().make_dir("cwd");
  program.environment = tree.environment();
  // p1 is not created, so the search also has to get past a directory that does not exist.
  program.environment["PATH"] = tree.dir().at("p1") + ":" + tree.dir().at("p2");

  test_support::ProgramResult result = test_support::run_program(program);
  EXPECT_EQ(result.output, "brevix.CFG Cannot be opened.\n\n");
  EXPECT_EQ(result.exit_code, 0);

  // The places are filled from the last one searched to the first, and earlier files stay where
  // they are. Each new file must therefore win over those already there, and its prefix in the
  // state file's name shows which one was read.
  tree.dir().write("p2/BREVIX.CFG", test_config("C:\\STATE\\P2_"));
  EXPECT_EQ(test_support::run_program(program).exit_code, 1);
  EXPECT_TRUE(tree.dir().exists("bbs/STATE/P2_N0CALL"));

  tree.dir().write("cwd/BREVIX.CFG", test_config("C:\\STATE\\CWD_"));
  EXPECT_EQ(test_support::run_program(program).exit_code, 1);
  EXPECT_TRUE(tree.dir().exists("bbs/STATE/CWD_N0CALL"));

  tree.dir().write("pg/BREVIX.CFG", test_config("C:\\STATE\\PG_"));
  EXPECT_EQ(test_support::run_program(program).exit_code, 1);
  EXPECT_TRUE(tree.dir().exists("bbs/STATE/PG_N0CALL"));
}

}  // namespace
}  // namespace spine_test
