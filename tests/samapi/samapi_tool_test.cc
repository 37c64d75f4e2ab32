// The samapi tool's load, unload, status and query commands, run as a black box.
#include <gtest/gtest.h>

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
    run.environment = {{"SAMAPI_REGISTRY", registry_}, {"SAMAPI", std::nullopt}};
    if (samapi_id) run.environment["SAMAPI"] = samapi_id;
    return test_support::run_program(run);
  }

  test_support::ScratchDir scratch_;
  test_support::FixtureCallbook fixture_;
  std::string registry_;
};

TEST_F(SamapiTool, LoadStatusQueryAndUnload) {
  ProgramResult load = samapi({"load", "--id", "7", "sam/"});
  EXPECT_EQ(load.exit_code, 0) << load.errors;
  EXPECT_EQ(load.output, "loaded " + fixture_.sam_directory + " as id 7\n");
  EXPECT_NE(scratch_.read("tool-registry.conf").find("\n7 " + fixture_.sam_directory + "\n"), std::string::npos);

  ProgramResult status = samapi({"status"});
  EXPECT_EQ(status.exit_code, 0);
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
  EXPECT_EQ(missing.output, "status: 1\n");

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
      {"load"}, {"load", "--id", "0", "sam"}, {"load", "--id", "255", "sam"}, {"load", "--id"},
      {"unload", "extra"}, {"status", "extra"}, {"query"}, {"query", "--record", "x"},
      {"query", "--name"}, {"query", "--zip"}, {"query", "A", "B"}};
  for (const std::vector<std::string>& args : usage_errors) {
    ProgramResult result = samapi(args);
    EXPECT_EQ(result.exit_code, 2) << args[0] << " " << args.size();
    EXPECT_FALSE(result.errors.empty());
    EXPECT_EQ(result.output, "");
  }
}

}  // namespace
