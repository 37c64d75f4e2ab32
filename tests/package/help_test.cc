// Every tool a sysop runs answers --help with a usage on standard output and exit code
// 0; korvel and tavold only where "--help" names no directory, so that their command
// lines keep their one meaning.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

// Starts each built tool as its own process in a scratch directory and judges it by exit code,
// standard output and standard error. The first test walks a table of help requests that must
// print a usage and nothing on standard error. The second makes a directory with the option's own
// name, and there the same word must no longer bring up the usage.
TEST(Help, EveryToolAnswersWithItsUsage) {
  test_support::ScratchDir scratch;
  // A row is the program name followed by its arguments. It needs at least two entries, because
  // the failure label reads ask[1].
  const std::vector<std::vector<std::string>> asks = {{"samapi", "--help"},
                                                      {"samapi", "help"},
                                                      {"samapi", "load", "--help"},
                                                      {"samapi", "unload", "--help"},
                                                      {"samapi", "status", "--help"},
                                                      {"samapi", "query", "--help"},
                                                      {"samapi", "import", "--help"},
                                                      {"samapi", "update", "--help"},
                                                      {"samapi", "swap", "--help"},
                                                      {"samapi", "generate", "--help"},
                                                      {"samapi", "help", "import"},
                                                      {"fbbsync", "--help"},
                                                      {"pgrun", "--help"},
                                                      {"brevix-pg", "--help"},
                                                      {"korvel", "--help"},
                                                      {"korvel", "-h"},
                                                      {"tavold", "--help"},
                                                      {"tavold", "-h"}};
  for (const std::vector<std::string>& ask : asks) {
    test_support::ProgramRun run;
    run.argv = {test_support::built_program(ask[0])};
    // The program name is skipped because argv already starts with the built program's path:
    // {"samapi", "load", "--help"} runs as path, load, --help.
    run.argv.insert(run.argv.end(), ask.begin() + 1, ask.end());
    // The scratch directory is empty, so "--help" and "-h" name no directory for korvel or tavold
    // to take as an argument.
    run.working_directory = scratch.path();
    // Both variables point at files this test never creates, so the help must come without a
    // registry or a configuration to read.
    run.environment = {{"SAMAPI_REGISTRY", scratch.at("registry.conf")}, {"BREVIX_PG_CONF", scratch.at("none")}};
    const test_support::ProgramResult result = test_support::run_program(run);
    const std::string shown = ask[0] + " " + ask[1];
    EXPECT_EQ(result.exit_code, 0) << shown;
    // With a start position of 0, rfind matches only at the very beginning, so a usage printed
    // after some other text fails here.
    EXPECT_EQ(result.output.rfind("usage: ", 0), 0u) << shown << ": " << result.output;
    EXPECT_EQ(result.errors, "") << shown;
  }
  // The import usage shows the release stamp as the option it is.
  test_support::ProgramRun import_help;
  import_help.argv = {test_support::built_program("samapi"), "import", "--help"};
  EXPECT_NE(test_support::run_program(import_help).output.find("[--release STAMP] OUT"), std::string::npos);
}

// Only the absence of a usage is checked. The exit code is left open, as the directory given holds
// no data.
TEST(Help, KorvelAndTavoldTakeADirectoryNamedHelpAsTheirArgument) {
  test_support::ScratchDir scratch;
  // The directory must exist before either program starts, and the relative name resolves because
  // both run with the scratch directory as their working directory.
  scratch.make_dir("--help");
  for (const char* program : {"korvel", "tavold"}) {
    test_support::ProgramRun run;
    run.argv = {test_support::built_program(program), "--help"};
    run.working_directory = scratch.path();
    run.environment = {{"SAMAPI_REGISTRY", scratch.at("registry.conf")}};
    const test_support::ProgramResult result = test_support::run_program(run);
    EXPECT_EQ(result.output.find("usage: "), std::string::npos) << program << ": " << result.output;
  }
}

}  // namespace
