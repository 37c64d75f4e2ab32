// `samapi generate` as a black box: what it prints, its exit codes, the files it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace generate_tests {
namespace {

// Runs the built samapi program in a scratch directory and judges it by exit code, output, error
// text and the files it leaves. run_generate puts the subcommand in front of the arguments and
// passes them to run_samapi, which makes the scratch directory the working directory, so relative
// names such as out or w0 land there. Exit code 0 means success, 1 a request that cannot be
// carried out, 2 a wrong command line. One test chains generate, import and update, each step
// building on what the earlier ones left.
test_support::ProgramResult run_samapi(const test_support::ScratchDir& scratch, std::vector<std::string> args) {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("samapi")};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  run.working_directory = scratch.path();
  return test_support::run_program(run);
}

test_support::ProgramResult run_generate(const test_support::ScratchDir& scratch, std::vector<std::string> args) {
  args.insert(args.begin(), "generate");
  return run_samapi(scratch, std::move(args));
}

TEST(GenerateCommand, WritesTheCallbookAndSaysWhat) {
  test_support::ScratchDir scratch;
  // One --daily takes several name:count values and the option may be repeated, so mon, tue and
  // l_am_wed.zip make the 3 daily files of the message. The short name mon becomes l_am_mon.zip,
  // while l_am_wed.zip is kept as it stands.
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

// Named after the fault: from 50,000 licences up the weekly was dated after its first
// dailies (an expiry grace running past the weekly's day), so update refused them. A
// small weekly is dated by its newest licence, some weeks before its Sunday.
TEST(GenerateCommand, DailiesFollowTheirWeeklyAtEverySizeAndALaterWeekFollowsOn) {
  struct Size {
    const char* records;
    const char* weeks[2];
  };
  const Size sizes[] = {{"40", {"ULS 2025-11-08", "ULS 2025-11-15"}}, {"60000", {"ULS 2025-12-14", "ULS 2025-12-21"}}};
  for (const Size& size : sizes) {
    test_support::ScratchDir scratch;
    ASSERT_EQ(
        run_generate(scratch, {"--records", size.records, "--seed", "5", "--daily", "mon:5", "tue:5", "w0"}).exit_code,
        0);
    ASSERT_EQ(run_generate(scratch, {"--records", size.records, "--seed", "5", "--week", "1", "--daily", "mon:5", "w1"})
                  .exit_code,
              0);
    const std::string w0 = size.weeks[0], w1 = size.weeks[1];
    // The order matters, as each step works on the release that the one before left in sam. Two
    // dailies on top of w0 add +2 to its stamp; importing w1 returns to a bare stamp, so one daily
    // then gives +1.
    const std::pair<std::vector<std::string>, std::string> steps[] = {
        {{"import", "--uls", "w0", "sam"}, w0},
        {{"update", "sam", "w0/l_am_mon.zip", "w0/l_am_tue.zip"}, w0 + "+2"},
        {{"import", "--uls", "w1", "sam"}, w1},
        {{"update", "sam", "w1/l_am_mon.zip"}, w1 + "+1"},
    };
    for (const auto& [args, stamp] : steps) {
      test_support::ProgramResult result = run_samapi(scratch, args);
      EXPECT_EQ(result.exit_code, 0) << size.records << " " << args[0] << "\n" << result.errors;
      EXPECT_TRUE(result.output.ends_with("Release \"" + stamp + "\" in sam\n")) << size.records << "\n"
                                                                                 << result.output;
    }
  }
  // Week 5201 is one past the limit. It is well-formed, so it ends with exit code 1 and not with
  // the usage code 2.
  test_support::ScratchDir scratch;
  test_support::ProgramResult result =
      run_generate(scratch, {"--records", "5", "--seed", "1", "--week", "5201", "out"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find("at most week 5200"), std::string::npos) << result.errors;
}

TEST(GenerateCommand, BadArgumentsAreUsageErrors) {
  // In order: no record count, no seed, no output directory, a count with trailing text, a
  // negative count, a daily without its count, an unknown option, a second directory.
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
    // Arguments have to be rejected before the output directory is created.
    EXPECT_FALSE(scratch.exists("out"));
  }
}

TEST(GenerateCommand, UnwritableOutputFailsWithExitOne) {
  test_support::ScratchDir scratch;
  // A plain file of the same name blocks the directory even for root, which taking away write
  // permission would not.
  scratch.write("out", "a file where the directory should be");
  test_support::ProgramResult result = run_generate(scratch, {"--records", "5", "--seed", "1", "out"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find("samapi generate: cannot create directory"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace generate_tests
