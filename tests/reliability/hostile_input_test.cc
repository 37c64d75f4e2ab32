// Hostile command lines and files against brevix on a scratch installation: each gets
// an ordinary turn, the end of the dialogue, or the failure report of a file that
// cannot be read, never a crash, and nothing is written outside the installation's
// places.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dialogue_state_format.h"
#include "common/le_bytes.h"
#include "common/zip_index_format.h"
#include "tests/reliability/reliability_tree.h"

namespace reliability {
namespace {

const std::string FIRST_TURN = "BREVIX.EXE Version 1.10\n\n[B2]\n[B3]\n";

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.generate_source("A", 400, 3);
    callsign = tree.source_callsigns("A", 1).at(0);
    zip = tree.source_zip("A");
    ASSERT_EQ(test_support::run_program(tree.import_run("A", "REL H 2026-02-01")).exit_code, 0);
    ASSERT_EQ(test_support::run_program(tree.korvel_run()).exit_code, 0);
    tree.write_white_pages({callsign});
    ASSERT_EQ(test_support::run_program(tree.tavold_run()).exit_code, 1);
  }

  // Nothing but the installation's own files: no file written by the run elsewhere.
  void expect_no_stray_files(const std::string& context) {
    for (const std::string& stray : tree.stray_files()) ADD_FAILURE() << context << ": stray file " << stray;
    for (const auto& entry : std::filesystem::directory_iterator(tree.dir().path())) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "pg" || name == "bbs" || name == "src" || name == "registry.conf")
          << context << ": " << name << " written at the top of the tree";
    }
  }

  ReliabilityTree tree;
  std::string callsign;
  std::string zip;
};

// Each hostile callsign: refused with the cannot-open report naming the state file it
// would have been, exit code 0, and no file created for it anywhere.
TEST_F(HostileInput, CallsignsWithPathCharactersAreRefusedWithoutWritingAFile) {
  const char* const calls[] = {"../../evil", "..\\..\\evil", "N0CALL/../../x", "/tmp/evil", "C:\\evil", "N0CALL-1-2",
                               "",           "N0CALL\nX",    "TOOLONGCALL-99", "*",         "N0CALL-"};
  for (const char* call : calls) {
    test_support::ProgramResult result = tree.turn(call, 0, {});
    EXPECT_EQ(result.exit_code, 0) << "callsign " << call << "\n" << result.output;
    EXPECT_NE(result.output.find("[B19]\n[B17]\n"), std::string::npos) << "callsign " << call << "\n" << result.output;
    expect_no_stray_files(std::string("callsign ") + call);
  }
}

struct CounterCase {
  const char* turn_counter;
  const char* record_number;
  int exit_code;
  bool first_turn;  // the output is the first-turn greeting
};

TEST_F(HostileInput, HugeAndNegativeCountersWrapToSixteenBitsWhateverTheRecordNumber) {
  const CounterCase cases[] = {
      {"0", "-1", 1, true},          {"0", "2147483647", 1, true},   {"0", "99999999999999999999", 1, true},
      {"65536", "0", 1, true},       {"51", "0", 2, false},          {"131123", "0", 2, false},
      {"2147483647", "0", 1, false}, {"-2147483648", "-5", 1, true}, {"99999999999999999999", "0", 1, false},
      {"abc", "xyz", 1, true},
  };
  for (const CounterCase& c : cases) {
    test_support::ProgramRun run;
    tree.dir().write("bbs/STATE/N0CALL", std::string(common::DIALOGUE_STATE_SIZE, '\0'));
    run.argv = {"./brevix", "N0CALL", c.turn_counter, "0", c.record_number, "x"};
    run.working_directory = tree.dir().at("pg");
    run.environment = tree.environment();
    test_support::ProgramResult result = test_support::run_program(run);
    std::string context = std::string("turn ") + c.turn_counter + ", record " + c.record_number;
    EXPECT_EQ(result.exit_code, c.exit_code) << context << "\n" << result.output;
    if (c.first_turn) {
      EXPECT_EQ(result.output, FIRST_TURN) << context;
    }
    if (c.exit_code == 2) {
      EXPECT_EQ(result.output, "") << context;
    }
  }
  expect_no_stray_files("counters");
}

TEST_F(HostileInput, MessageFileOfOneEnormousLineHoldsNoBlocksBeyondTheFirst) {
  tree.dir().write("bbs/MSG/EN.TXT", std::string(4 * 1024 * 1024, 'x'));
  test_support::ProgramResult result = tree.turn("N0CALL", 0, {});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, "BREVIX.EXE Version 1.10\n\n");
  expect_no_stray_files("enormous message line");
}

struct StateCase {
  const char* name;
  std::string bytes;
  int exit_code;
  std::string output;
};

TEST_F(HostileInput, GarbageStateFilesEndTheTurnOrAreRewrittenWhole) {
  std::string out_of_range(common::DIALOGUE_STATE_SIZE, '\x7f');
  std::string no_terminators(common::DIALOGUE_STATE_SIZE, 'A');
  no_terminators[0] = 2;  // STATE_LAST_NAME with texts that fill their fields
  no_terminators[1] = 0;
  const StateCase cases[] = {
      {"state 0x7f7f", out_of_range, 2, ""},
      {"five bytes", "\x01\x00\x00\x00\x00", 0, "C:\\STATE\\N0CALL [B19]\n[B17]\n"},
      {"empty", "", 0, "C:\\STATE\\N0CALL [B19]\n[B17]\n"},
  };
  for (const StateCase& c : cases) {
    tree.dir().write("bbs/STATE/N0CALL", c.bytes);
    test_support::ProgramResult result = tree.turn("N0CALL", 3, {"c"});
    EXPECT_EQ(result.exit_code, c.exit_code) << c.name << "\n" << result.output;
    EXPECT_EQ(result.output, c.output) << c.name;
  }
  tree.dir().write("bbs/STATE/N0CALL", no_terminators);
  test_support::ProgramResult result = tree.turn("N0CALL", 3, {"?"});
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_EQ(tree.dir().read("bbs/STATE/N0CALL").size(), common::DIALOGUE_STATE_SIZE);
  expect_no_stray_files("state files");
}

// A link planted in the SAM directory where korvel's temporary file of an earlier
// version went, or under a name a run could pick, is never written through: the index
// is a file of its own and the link's target is as it was.
TEST_F(HostileInput, KorvelWritesThroughNoPlantedLink) {
  const std::string index = tree.dir().read("bbs/SAM/TROQZIP.DAT");
  tree.dir().write("victim", "victim");
  for (const char* name : {"bbs/SAM/TROQZIP.TMP", "bbs/SAM/TROQZIP.DAT.new-AAAAAA"}) {
    std::filesystem::create_symlink(tree.dir().at("victim"), tree.dir().at(name));
  }
  std::filesystem::remove(tree.dir().at("bbs/SAM/TROQZIP.DAT"));
  test_support::ProgramResult result = test_support::run_program(tree.korvel_run());
  EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
  EXPECT_EQ(tree.dir().read("victim"), "victim");
  EXPECT_FALSE(std::filesystem::is_symlink(tree.dir().at("bbs/SAM/TROQZIP.DAT")));
  EXPECT_EQ(tree.dir().read("bbs/SAM/TROQZIP.DAT"), index);
}

// A FIFO where the callbook database belongs would hold every turn on its open: it is
// taken for no database at all, as a missing one is.
TEST_F(HostileInput, FifoInPlaceOfTheCallbookIsNoCallbook) {
  const std::string database = tree.dir().at("bbs/SAM/callbook.sqlite");
  std::filesystem::rename(database, database + ".kept");
  test_support::ProgramResult missing = tree.turn("N0CALL", 2, {callsign + "\r"}, state_in(server::STATE_CALL));
  ASSERT_EQ(mkfifo(database.c_str(), 0600), 0);
  test_support::ProgramResult fifo = tree.turn("N0CALL", 2, {callsign + "\r"}, state_in(server::STATE_CALL), 10);
  EXPECT_EQ(fifo.exit_code, missing.exit_code) << fifo.output;
  EXPECT_EQ(fifo.output, missing.output);
  std::filesystem::remove(database);
  std::filesystem::rename(database + ".kept", database);
}

// In a mount namespace whose /proc is hidden (as in a chroot without it) a turn reads
// the SAM directory by its path and answers as it does with /proc.
TEST_F(HostileInput, TurnWithoutProcAnswersAsWithIt) {
  const std::vector<std::string> words = {callsign + "\r"};
  test_support::ProgramResult with_proc = tree.turn("N0CALL", 2, words, state_in(server::STATE_CALL));
  test_support::ProgramRun probe;
  probe.argv = {"/usr/bin/unshare",
                "-m",
                "--propagation",
                "private",
                "/bin/sh",
                "-c",
                "mount -t tmpfs none /proc && test ! -e /proc/self"};
  if (test_support::run_program(probe).exit_code != 0) GTEST_SKIP() << "no mount namespace to hide /proc in";
  test_support::ProgramRun run;
  run.argv = {"/usr/bin/unshare",
              "-m",
              "--propagation",
              "private",
              "/bin/sh",
              "-c",
              "mount -t tmpfs none /proc && exec \"$@\"",
              "sh",
              "./brevix",
              "N0CALL",
              "2",
              "0",
              "0",
              words[0]};
  run.working_directory = tree.dir().at("pg");
  run.environment = tree.environment();
  std::uint8_t bytes[common::DIALOGUE_STATE_SIZE];
  common::encode_dialogue_state(state_in(server::STATE_CALL), bytes);
  tree.dir().write("bbs/STATE/N0CALL", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  test_support::ProgramResult without_proc = test_support::run_program(run);
  EXPECT_EQ(without_proc.exit_code, with_proc.exit_code) << without_proc.output << without_proc.errors;
  EXPECT_EQ(without_proc.output, with_proc.output);
  EXPECT_NE(with_proc.output.find(callsign), std::string::npos) << with_proc.output;
}

TEST_F(HostileInput, UserFileShorterThanOneRecordLeavesTheUserTextsEmpty) {
  tree.dir().write("bbs/SYSTEM/INF.SYS", std::string(100, 'Z'));
  test_support::ProgramResult result = tree.turn("N0CALL", 0, {});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, FIRST_TURN);
}

// A zip index with the right stamp whose start table names entries far past its end,
// or which stops inside the start table: nothing is listed, the zip prompt follows.
TEST_F(HostileInput, ZipIndexPointingPastItsEndListsNothing) {
  std::string index = tree.dir().read("bbs/SAM/TROQZIP.DAT");
  std::int32_t zip_code = std::stoi(zip);
  auto entry_at = [&](std::string& bytes, std::int32_t z, std::int32_t value) {
    common::store_i32(reinterpret_cast<std::uint8_t*>(bytes.data()) + common::zip_start_entry_offset(z), value);
  };
  std::string past_end = index;
  entry_at(past_end, zip_code, 2147483000);
  entry_at(past_end, zip_code + 1, 2147483647);
  std::string negative = index;
  entry_at(negative, zip_code, -1000000);
  std::string cut = index.substr(0, static_cast<std::size_t>(common::zip_start_entry_offset(zip_code) + 2));
  for (const std::string* bytes : {&past_end, &negative, &cut}) {
    tree.dir().write("bbs/SAM/TROQZIP.DAT", *bytes);
    test_support::ProgramResult result = tree.turn("N0CALL", 2, {zip}, state_in(server::STATE_ZIP));
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_EQ(result.output.substr(result.output.size() - 6), "[B13]\n") << result.output;
    EXPECT_EQ(result.output.find("[B17]"), std::string::npos) << result.output;
  }
  expect_no_stray_files("zip index");
}

// A white-pages index naming records beyond the data file, or negative ones: the
// display ends with "no home BBS" and the run goes on.
TEST_F(HostileInput, WhitePagesIndexNamingMissingRecordsShowsNoHomeBbs) {
  for (std::int32_t record : {1000000, -1, 2147483647, 22000000}) {
    std::string entry(11, '\0');
    entry.replace(0, callsign.size(), callsign);
    common::store_i32(reinterpret_cast<std::uint8_t*>(entry.data()) + 7, record);
    tree.dir().write("bbs/SYSTEM/wp/TROQ_WP.NDX", entry);
    test_support::ProgramResult result = tree.turn("N0CALL", 2, {callsign}, state_in(server::STATE_CALL));
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("[B25]\n[B5]\n"), std::string::npos) << "record " << record << "\n" << result.output;
  }
  expect_no_stray_files("white pages");
}

}  // namespace
}  // namespace reliability
