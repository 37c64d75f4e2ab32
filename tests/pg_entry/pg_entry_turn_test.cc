// The PG entry as the Linux BBS runs it, in the BBS's pg directory under the name
// brevix: each turn of a dialogue through it prints, exits and leaves the state file
// exactly as the same turn of brevix started alone, after the BBS's files were brought
// up to date; brevix's settings come from beside $BREVIX and its variables from the
// entry's export lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fbbsync/bbs_records.h"
#include "tests/support/fixture_callbook.h"
#include "tests/support/installation.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/station_entry.h"

namespace {

constexpr std::uint16_t CALLBOOK_ID = 154;  // not the default: only the export line names it

struct Turn {
  test_support::ProgramResult result;
  std::string state;
};

class PgEntryTurn : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.write("fbb/conf/fbb.conf",
                  "callsign = N0BBS.#TEST.USA.NOAM\nssid = 1\nqraloc = JN03QL\ncity = Testville\n"
                  "name = Jean\nsysop = N0SYS\ndata = " +
                      scratch.at("fbb/data") + "\n");
    scratch.write("fbb/data/inf.sys",
                  fbbsync_test::linux_user("N0SYS", 0, "Jean") + fbbsync_test::linux_user("K6TEN", 0, "JOHN"));
    scratch.write("fbb/data/wp/wp.sys", fbbsync_test::linux_wp("K1ABC", "W1BBS.#CT.USA.NOAM"));

    test_support::FixtureCallbook callbook = test_support::make_fixture_callbook(
        scratch, "brx/sam", {test_support::station("K1ABC", "SMITH", "JOHN", "Q", "94105")}, "TEST 2026-12-20\r\n",
        CALLBOOK_ID);
    test_support::InstallationBuilder(scratch.path())
        .directory("brx/state")
        .brevix("brx/pg", scratch.at("brx/bbs/INIT.SRV") + "\n" + scratch.at("brx/state") + "/\n" +
                              callbook.sam_directory + "\n10\n" + SUITE_SOURCE_DIR + "/messages/ENGLISH.TXT\n");

    std::filesystem::create_directories(scratch.at("fbb/pg"));
    std::filesystem::create_symlink(test_support::built_program("brevix-pg"), scratch.at("fbb/pg/brevix"));
    scratch.write("fbb/pg/brevix.conf",
                  "FBBCONF=" + scratch.at("fbb/conf/fbb.conf") + "\nSYSDIR=" + scratch.at("brx/bbs") +
                      "/\nBREVIX=" + scratch.at("brx/pg/brevix") + "\nTAVOLD=" + test_support::built_program("tavold") +
                      "\nexport SAMAPI_REGISTRY=" + callbook.registry_file + " SAMAPI=" + std::to_string(CALLBOOK_ID) +
                      "\n");
    // Were the entry to read settings beside itself, this one would send the state elsewhere.
    scratch.write("fbb/pg/BREVIX.CFG", scratch.at("nowhere/INIT.SRV") + "\n" + scratch.at("nowhere") + "/\n");
    registry_file = callbook.registry_file;
  }

  Turn run(const std::string& directory, const std::vector<std::string>& words,
           const std::map<std::string, std::optional<std::string>>& environment) const {
    test_support::ProgramRun program;
    program.argv = {"./brevix"};
    program.argv.insert(program.argv.end(), words.begin(), words.end());
    program.working_directory = scratch.at(directory);
    program.environment = environment;
    Turn turn;
    turn.result = test_support::run_program(program);
    turn.state = scratch.read("brx/state/K6TEN");
    return turn;
  }

  test_support::ScratchDir scratch;
  std::string registry_file;
};

TEST_F(PgEntryTurn, EveryTurnIsTheTurnOfBrevixAlone) {
  const std::vector<std::vector<std::string>> dialogue = {
      {"K6TEN", "0", "0", "1", "callbook"}, {"K6TEN", "1", "0", "1", "c"}, {"K6TEN", "2", "0", "1", "k1abc"},
      {"K6TEN", "3", "0", "1", "w9zzz"},    {"K6TEN", "4", "0", "1", "f"}, {"K6TEN", "5", "0", "1", "z"},
      {"K6TEN", "6", "0", "1", "94105"},    {"K6TEN", "7", "0", "1", "b"},
  };
  const std::map<std::string, std::optional<std::string>> bbs_environment = {{"SAMAPI_REGISTRY", std::nullopt},
                                                                             {"SAMAPI", std::nullopt}};
  const std::map<std::string, std::optional<std::string>> alone_environment = {{"SAMAPI_REGISTRY", registry_file},
                                                                               {"SAMAPI", std::to_string(CALLBOOK_ID)}};
  std::string all_output;
  for (const std::vector<std::string>& words : dialogue) {
    const std::string state_before = scratch.read("brx/state/K6TEN");
    Turn entry = run("fbb/pg", words, bbs_environment);
    if (state_before.empty()) {
      std::filesystem::remove(scratch.at("brx/state/K6TEN"));
    } else {
      scratch.write("brx/state/K6TEN", state_before);
    }
    Turn alone = run("brx/pg", words, alone_environment);
    EXPECT_EQ(entry.result.output, alone.result.output) << words[4];
    EXPECT_EQ(entry.result.exit_code, alone.result.exit_code) << words[4];
    EXPECT_EQ(entry.state, alone.state) << words[4];
    EXPECT_EQ(entry.result.errors, "") << words[4];
    all_output += entry.result.output;
  }
  // The turns reached the callbook and the files the entry converted from the BBS's.
  EXPECT_NE(all_output.find("Hello JOHN (K6TEN), welcome to the callbook of Testville."), std::string::npos)
      << all_output;
  EXPECT_NE(all_output.find("JOHN Q SMITH"), std::string::npos) << all_output;
  EXPECT_NE(all_output.find("Home BBS: W1BBS"), std::string::npos) << all_output;
  EXPECT_FALSE(scratch.exists("nowhere"));
}

// A new BBS keeps an empty inf.sys until its first login: the sysop's first try of the
// callbook finds no users, not a file that cannot be opened.
TEST_F(PgEntryTurn, AnEmptyUserFileOfANewBbsIsABbsWithoutUsers) {
  scratch.write("fbb/data/inf.sys", "");
  const Turn entry = run("fbb/pg", {"N0SYS", "0", "0", "0", "callbook"}, {});
  EXPECT_EQ(entry.result.errors, "");
  EXPECT_EQ(entry.result.output.find("annot be opened"), std::string::npos) << entry.result.output;
  EXPECT_NE(entry.result.output.find("welcome to the callbook of Testville."), std::string::npos)
      << entry.result.output;
  EXPECT_EQ(scratch.read("brx/bbs/INF.SYS"), "");
}

}  // namespace
