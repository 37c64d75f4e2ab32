// `samapi generate` as a black box: what it prints, its exit codes, the files it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace generate_tests {
namespace {

test_support::ProgramResult run_generate(const test_support::ScratchDir& scratch, std::vector<std::string> args) {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("samapi"), "generate"};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  run.working_directory = scratch.path();
  return test_support::run_program(run);
}

TEST(GenerateCommand, WritesTheCallbookAndSaysWhat) {
  test_support::ScratchDir scratch;
  test_support::ProgramResult result =
      run_generate(scratch, {"--records", "50", "--seed", "3", "--canada", "5", "--zip", "--daily", "mon:4", "tue:2",
                             "--daily", "l_am_wed.zip:1", "out"});
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.output, "50 US licences, 5 Canadian stations, 3 daily files written to out\n");
  EXPECT_EQ(result.errors, "");
  for (const char* name : {"EN.dat", "AM.dat", "HD.dat", "l_amat.zip", "amateur_delim.txt", "amateur_delim.zip",
                           "l_am_mon.zip", "l_am_tue.zip", "l_am_wed.zip"})
    EXPECT_TRUE(scratch.exists(std::string("out/") + name)) << name;
}

TEST(GenerateCommand, BadArgumentsAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--seed", "1", "out"},
      {"--records", "10", "out"},
      {"--records", "10", "--seed", "1"},
      {"--records", "1x", "--seed", "1", "out"},
      {"--records", "-5", "--seed", "1", "out"},
      {"--records", "10", "--seed", "1", "--daily", "mon", "out"},
      {"--records", "10", "--seed", "1", "--bogus", "out"},
      {"--records", "10", "--seed", "1", "out", "other"},
  };
  for (const auto& args : cases) {
    test_support::ScratchDir scratch;
    test_support::ProgramResult result = run_generate(scratch, args);
    EXPECT_EQ(result.exit_code, 2) << args[0] << " " << args[1];
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("usage: samapi generate"), std::string::npos);
    EXPECT_FALSE(scratch.exists("out"));
  }
}

TEST(GenerateCommand, UnwritableOutputFailsWithExitOne) {
  test_support::ScratchDir scratch;
  scratch.write("out", "a file where the directory should be");
  test_support::ProgramResult result = run_generate(scratch, {"--records", "5", "--seed", "1", "out"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find("samapi generate: cannot create directory"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace generate_tests
