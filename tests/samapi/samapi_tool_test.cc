// The samapi tool's load, unload, status and query commands, run as a black box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "tests/samapi/station_fixtures.h"
#include "tests/support/fixture_callbook.h"
#include "tests/support/run_program.h"

namespace {

using test_support::ProgramResult;

class SamapiTool : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = test_support::make_fixture_callbook(scratch_, "sam", samapi_tests::small_callbook());
    registry_ = scratch_.at("tool-registry.conf");
  }

  ProgramResult samapi(std::vector<std::string> args, const char* samapi_id = nullptr) {
    test_support::ProgramRun run;
    run.argv = {test_support::built_program("samapi")};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.working_directory = scratch_.path();
    // status judges a release's age by the date in its stamp: the clock stands at the
    // fixture's release day where faketime is installed. AddressSanitizer must be told
    // that faketime's preloaded library may come first.
    run.environment = {
        {"SAMAPI_REGISTRY", registry_}, {"SAMAPI", std::nullopt}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    test_support::fake_clock(run, "2026-12-21 12:00:00");
    if (samapi_id) run.environment["SAMAPI"] = samapi_id;
    return test_support::run_program(run);
  }

  test_support::ScratchDir scratch_;
  test_support::FixtureCallbook fixture_;
  std::string registry_;
};

constexpr const char* NO_FIXED_CLOCK =
    "libfaketime does not reach samapi here (Debian 12's armhf library has only the 32-bit time calls), and status "
    "judges the release's age by the clock";

TEST_F(SamapiTool, LoadStatusQueryAndUnload) {
  if (!test_support::clock_can_be_faked()) GTEST_SKIP() << NO_FIXED_CLOCK;
  ProgramResult load = samapi({"load", "--id", "7", "sam/"});
  EXPECT_EQ(load.exit_code, 0) << load.errors;
  EXPECT_EQ(load.output, "loaded " + fixture_.sam_directory + " as id 7\n");
  EXPECT_NE(scratch_.read("tool-registry.conf").find("\n7 " + fixture_.sam_directory + "\n"), std::string::npos);

  ProgramResult status = samapi({"status"});
  EXPECT_EQ(status.exit_code, 1);
  EXPECT_EQ(status.output, "7 " + fixture_.sam_directory + " TEST 2026-12-20 5 records, no zip index\n");

  // The zip index counts as current only when its first line is the release's stamp,
  // line end included, as the lookup server compares them.
  const struct {
    std::string header;
    std::string state;
  } indexes[] = {{"TEST 2026-12-20\r\n", "zip index current"},
                 {"TEST 2026-12-20\n", "zip index of another release"},
                 {"TEST 2026-12-13\r\n", "zip index of another release"}};
  for (const auto& index : indexes) {
    scratch_.write("sam/TROQZIP.DAT", index.header + std::string(144 - index.header.size(), '\0'));
    EXPECT_EQ(samapi({"status"}).output,
              "7 " + fixture_.sam_directory + " TEST 2026-12-20 5 records, " + index.state + "\n");
  }
  std::filesystem::remove(scratch_.at("sam/TROQZIP.DAT"));

  ProgramResult found = samapi({"query", "k1bbb"}, "7");
  EXPECT_EQ(found.exit_code, 0) << found.errors;
  EXPECT_EQ(found.output,
            "status: 0\n"
            "record number: 1\n"
            "name position: 2\n"
            "name group: 2\n"
            "callsign: K1BBB\n"
            "licence class: E\n"
            "last name: SMITH JR\n"
            "first name: JOHN\n"
            "middle initial: A\n"
            "street: 1 MAIN ST\n"
            "city: BRIGHTON\n"
            "state: MA\n"
            "zip text: 02135\n"
            "zip code: 2135\n"
            "birth year: 0\n"
            "note: \n");

  ProgramResult nearest = samapi({"query", "--name", "SMIT"}, "7");
  EXPECT_EQ(nearest.exit_code, 1);
  EXPECT_EQ(nearest.output.substr(0, 44), "status: 1\nrecord number: 1\nname position: 2\n");

  ProgramResult full = samapi({"query", "--name", "zed", "bob"}, "7");
  EXPECT_EQ(full.exit_code, 0);
  EXPECT_NE(full.output.find("callsign: W1XYZ\n"), std::string::npos);

  ProgramResult zip = samapi({"query", "--zip", "02134"}, "7");
  EXPECT_EQ(zip.exit_code, 0);
  EXPECT_EQ(zip.output, "status: 0\nzip information: BOSTON, MA\n");

  ProgramResult record = samapi({"query", "--record", "4"}, "7");
  EXPECT_EQ(record.exit_code, 0);
  EXPECT_NE(record.output.find("callsign: W9ZZZ\n"), std::string::npos);

  ProgramResult beyond = samapi({"query", "--record", "5"}, "7");
  EXPECT_EQ(beyond.exit_code, 2);
  EXPECT_EQ(beyond.output, "status: 2\n");

  ProgramResult missing = samapi({"query", "K9NONE"}, "7");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.output, "status: 1\nK9NONE is not in the callbook\n");

  ProgramResult other_id = samapi({"query", "K1BBB"});
  EXPECT_EQ(other_id.exit_code, 2);
  EXPECT_EQ(other_id.errors, "samapi: no callbook answers under id 153\n");

  ProgramResult unload = samapi({"unload", "--id", "7"});
  EXPECT_EQ(unload.exit_code, 0);
  EXPECT_EQ(unload.output, "unloaded id 7\n");
  EXPECT_EQ(samapi({"status"}).output, "no callbook loaded\n");
  EXPECT_EQ(samapi({"unload", "--id", "7"}).exit_code, 1);
}

TEST_F(SamapiTool, RefusesWhatItCannotLoadAndBadArguments) {
  scratch_.make_dir("empty");
  ProgramResult not_a_callbook = samapi({"load", "empty"});
  EXPECT_EQ(not_a_callbook.exit_code, 2);
  EXPECT_EQ(not_a_callbook.errors, "samapi: " + scratch_.at("empty") + " holds no callbook that opens\n");
  EXPECT_FALSE(scratch_.exists("tool-registry.conf"));

  const std::vector<std::vector<std::string>> usage_errors = {
      {"load"},           {"load", "--id", "0", "sam"}, {"load", "--id", "255", "sam"},
      {"load", "--id"},   {"unload", "extra"},          {"status", "extra"},
      {"query"},          {"query", "--record", "x"},   {"query", "--name"},
      {"query", "--zip"}, {"query", "A", "B"}};
  for (const std::vector<std::string>& args : usage_errors) {
    ProgramResult result = samapi(args);
    EXPECT_EQ(result.exit_code, 2) << args[0] << " " << args.size();
    EXPECT_FALSE(result.errors.empty());
    EXPECT_EQ(result.output, "");
  }
}

// What a sysop has to mend is named on a line of its own and makes the exit code 1;
// an empty registry is 2. The clock stands at 2026-12-21 (see samapi()).
TEST_F(SamapiTool, StatusNamesEachProblemInItsExitCode) {
  if (!test_support::clock_can_be_faked()) GTEST_SKIP() << NO_FIXED_CLOCK;
  const std::string line = "7 " + fixture_.sam_directory + " TEST 2026-12-20 5 records, zip index current\n";
  const std::string current_index = "TEST 2026-12-20\r\n" + std::string(144 - 17, '\0');
  const struct {
    const char* what;
    std::string registry;
    std::string zip_index;  // empty: none
    const char* leftover;   // a directory beside the release, or nullptr
    int exit_code;
    std::string output;
  } cases[] = {
      {"current", "7 " + fixture_.sam_directory + "\n", current_index, nullptr, 0, line},
      {"no registry", "", "", nullptr, 2, "no callbook loaded\n"},
      {"only a broken line", "# loaded\nseven /x\n", "", nullptr, 2,
       "problem: " + registry_ + " line 2 is no \"ID DIRECTORY\" line (ID 1 to 254)\nno callbook loaded\n"},
      {"a broken line beside a good one", "7 " + fixture_.sam_directory + "\n300 /x\n", current_index, nullptr, 1,
       line + "problem: " + registry_ + " line 2 is no \"ID DIRECTORY\" line (ID 1 to 254)\n"},
      {"no zip index", "7 " + fixture_.sam_directory + "\n", "", nullptr, 1,
       "7 " + fixture_.sam_directory + " TEST 2026-12-20 5 records, no zip index\n"},
      {"a directory that does not open", "7 " + scratch_.at("gone") + "\n", "", nullptr, 1,
       "7 " + scratch_.at("gone") + " does not open\n"},
      {"a leftover build", "7 " + fixture_.sam_directory + "\n", current_index, "sam.new-Ab12Cd", 1,
       line + "problem: id 7: " + scratch_.at("sam.new-Ab12Cd") +
           " (0 bytes) is left over from an import or update that did not finish; remove it\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(registry_);
    std::filesystem::remove(scratch_.at("sam/TROQZIP.DAT"));
    std::filesystem::remove_all(scratch_.at("sam.new-Ab12Cd"));
    if (!c.registry.empty()) scratch_.write("tool-registry.conf", c.registry);
    if (!c.zip_index.empty()) scratch_.write("sam/TROQZIP.DAT", c.zip_index);
    if (c.leftover) scratch_.make_dir(c.leftover);
    ProgramResult status = samapi({"status"});
    EXPECT_EQ(status.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(status.output, c.output) << c.what;
  }
}

// Right after a swap the replaced release waits beside the new one until the last
// lookup turn reading it lets go; it is no leftover of a failed import.
TEST_F(SamapiTool, StatusPassesOverAReplacedReleaseALookupStillHolds) {
  if (!test_support::clock_can_be_faked()) GTEST_SKIP() << NO_FIXED_CLOCK;
  scratch_.write("tool-registry.conf", "7 " + fixture_.sam_directory + "\n");
  scratch_.write("sam/TROQZIP.DAT", "TEST 2026-12-20\r\n" + std::string(144 - 17, '\0'));
  scratch_.make_dir("sam.new-Xy34Zw");
  const int held = open(scratch_.at("sam.new-Xy34Zw").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  ProgramResult status = samapi({"status"});
  close(held);
  EXPECT_EQ(status.exit_code, 0);
  EXPECT_EQ(status.output, "7 " + fixture_.sam_directory + " TEST 2026-12-20 5 records, zip index current\n");
}

TEST_F(SamapiTool, StatusTellsAReleaseOlderThanTheRefreshAllows) {
  if (!test_support::clock_can_be_faked()) GTEST_SKIP() << NO_FIXED_CLOCK;
  test_support::ScratchDir other;
  const test_support::FixtureCallbook old =
      test_support::make_fixture_callbook(other, "sam", samapi_tests::small_callbook(), "ULS 2026-11-01\r\n", 7);
  scratch_.write("tool-registry.conf", "7 " + old.sam_directory + "\n");
  other.write("sam/TROQZIP.DAT", "ULS 2026-11-01\r\n" + std::string(144 - 16, '\0'));
  ProgramResult status = samapi({"status"});
  EXPECT_EQ(status.exit_code, 1);
  // The clock stands at 2026-12-21; the threshold is the refresh's default setting.
  EXPECT_NE(status.output.find("problem: id 7: the release \"ULS 2026-11-01\" holds licences of 2026-11-01, 50 days "
                               "old (more than MAX_REFRESH_AGE_DAYS, 8)\n"),
            std::string::npos)
      << status.output;
}

}  // namespace
