// pgrun against a small PG program written by the test: the arguments a BBS passes,
// the level after each exit code, the carriage return of the Linux BBS, and the lines
// that say why the session ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

// Prints its directory name, its arguments with "\r" made visible, and exits with the
// code named by the first word (CR removed), 1 otherwise.
const char* const ECHO_PG =
    "#!/bin/sh\n"
    "printf '%s' \"$(basename \"$(pwd)\")\"\n"
    "for a in \"$0\" \"$@\"; do printf ' <%s>' \"$a\" | sed 's/\\r/\\\\r/g'; done\n"
    "echo\n"
    "w=$(printf %s \"$5\" | tr -d '\\r')\n"
    "case \"$w\" in exit*) exit \"${w#exit}\";; esac\n"
    "exit 1\n";

test_support::ProgramResult run_pgrun(const test_support::ScratchDir& scratch, std::vector<std::string> options,
                                      const std::string& input) {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("pgrun")};
  run.argv.insert(run.argv.end(), options.begin(), options.end());
  run.argv.push_back(scratch.at("pg/echopg"));
  run.standard_input = input;
  return test_support::run_program(run);
}

class Pgrun : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.write("pg/echopg", ECHO_PG);
    std::filesystem::permissions(scratch.at("pg/echopg"), std::filesystem::perms::owner_all);
  }
  test_support::ScratchDir scratch;
};

TEST_F(Pgrun, PassesTheBbsArgumentsAndFollowsExitCodes) {
  test_support::ProgramResult result = run_pgrun(scratch, {"--call", "N0CALL-3", "--record", "7", "--flags", "3584"},
                                                 "first words\none  two \n\nexit5\n$(echo hi) *;x\nexit0\nnever\n");
  EXPECT_EQ(result.output,
            "first words\n"
            "pg <./echopg> <N0CALL-3> <0> <3584> <7> <first> <words>\n"
            "one  two \n"
            "pg <./echopg> <N0CALL-3> <1> <3584> <7> <one> <two> <\\r>\n"
            "\n"
            "pg <./echopg> <N0CALL-3> <2> <3584> <7> <\\r>\n"
            "exit5\n"
            "pg <./echopg> <N0CALL-3> <3> <3584> <7> <exit5\\r>\n"
            "$(echo hi) *;x\n"
            "pg <./echopg> <N0CALL-3> <3> <3584> <7> <$(echo> <hi)> <*;x\\r>\n"
            "exit0\n"
            "pg <./echopg> <N0CALL-3> <4> <3584> <7> <exit0\\r>\n"
            "*** back to the BBS\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(Pgrun, WithoutCarriageReturnsAndOtherEnds) {
  struct Row {
    std::string input;
    std::string last_line;
  };
  const Row rows[] = {
      {"a\nexit2\n", "*** disconnected\n"},
      {"a\n", "*** end of input\n"},
      {"a\nexit3\n", "*** back to the BBS\n"},
      {"a\nexit9\n", "*** the program ended with exit code 9\n"},
  };
  for (const Row& row : rows) {
    test_support::ProgramResult result = run_pgrun(scratch, {"--no-cr"}, row.input);
    ASSERT_GE(result.output.size(), row.last_line.size());
    EXPECT_EQ(result.output.substr(result.output.size() - row.last_line.size()), row.last_line) << row.input;
    EXPECT_EQ(result.output.find('\r'), std::string::npos);
  }
}

TEST_F(Pgrun, RefusesABadCommandLine) {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("pgrun"), "--record", "x1", "prog"};
  test_support::ProgramResult result = test_support::run_program(run);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.errors.find("not a number: x1"), std::string::npos);
}

}  // namespace
