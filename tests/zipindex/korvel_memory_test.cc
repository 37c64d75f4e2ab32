// korvel under an address-space limit: whatever limit it meets, it ends in one of the
// outcomes of its failure table (for memory, "Not enough memory" and exit code 1, or
// "Not enough memory to run program." and 0) or with its index, never with an abort of
// the C++ run-time. The limits swept start where the loader can start korvel at all,
// finely over the first few hundred KiB, where allocations fail before any report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture_callbook.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/zipindex/zip_index_fixture.h"

namespace {

constexpr const char* PRLIMIT = "/usr/bin/prlimit";

class KorvelMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(PRLIMIT)) GTEST_SKIP() << "prlimit (util-linux) is not installed";
    // A sanitizer build reserves more address space than any limit here allows.
    test_support::ProgramRun usage;
    usage.argv = {PRLIMIT, "--as=" + std::to_string(256 * 1024 * 1024), test_support::built_program("korvel")};
    if (test_support::run_program(usage).output.find("Need to supply SAM path") == std::string::npos) {
      GTEST_SKIP() << "korvel does not run under an address-space limit here";
    }
    // Under qemu-user the limit counts the emulator's own translation buffer, so the low
    // limits swept below end the emulator, not korvel.
    if (!test_support::starts_under_address_limit(test_support::built_program("korvel"), 65536)) {
      GTEST_SKIP() << "korvel cannot start under a 64 MiB address-space limit here (qemu-user counts its own 128 MiB "
                      "translation buffer against the limit)";
    }
    // One zip code for all records: the second pass needs a node for every one of them.
    callbook_ = test_support::make_fixture_callbook(
        scratch_, "sam", zipindex_test::stations_with_zips(std::vector<std::string>(100000, "60606")));
  }

  test_support::ProgramResult korvel_within(int kib) const {
    test_support::ProgramRun run;
    run.argv = {PRLIMIT, "--as=" + std::to_string(kib * 1024), test_support::built_program("korvel"),
                callbook_.sam_directory};
    run.working_directory = callbook_.sam_directory;
    run.environment = callbook_.environment();
    return test_support::run_program(run);
  }

  // The dynamic loader gave up before any code of korvel's ran.
  static bool not_started(const test_support::ProgramResult& result) {
    return result.exit_code == 127 &&
           (result.errors.find("error while loading shared libraries") != std::string::npos ||
            result.errors.find("cannot allocate TLS") != std::string::npos);
  }

  static bool indexed(const test_support::ProgramResult& result) {
    return result.exit_code == 0 && result.errors.empty() &&
           result.output.find("Starting second part") != std::string::npos &&
           result.output.rfind("\nToday's date and time: ") != std::string::npos && result.output.ends_with("\n") &&
           result.output.find("Not enough memory") == std::string::npos;
  }

  // A row of the failure table that a run short of memory can reach: its own two, and
  // the callbook interface's, whose engine may fail to open or answer for want of it.
  static bool table_outcome(const test_support::ProgramResult& result) {
    struct Row {
      const char* text;
      int exit_code;
    };
    const Row rows[] = {{"\n\nNot enough memory\n\n", 1},
                        {"\n\nNot enough memory to run program.\n\n", 0},
                        {"\n\nSAMAPI not loaded\n\n", 0},
                        {"\n\nBig error!! Goodnight Irene.\n\n", 1}};
    for (const Row& row : rows) {
      if (result.exit_code == row.exit_code && result.output.ends_with(row.text) && result.errors.empty()) return true;
    }
    return false;
  }

  test_support::ScratchDir scratch_;
  test_support::FixtureCallbook callbook_;
};

TEST_F(KorvelMemory, EveryLimitEndsInTheIndexOrATableOutcome) {
  ASSERT_TRUE(indexed(korvel_within(256 * 1024)));
  // The lowest limit at which korvel starts, to within 10 KiB.
  int low = 1000;
  int high = 256 * 1024;
  while (high - low > 10) {
    const int middle = (low + high) / 2;
    (not_started(korvel_within(middle)) ? low : high) = middle;
  }
  std::vector<int> limits;
  for (int kib = high; kib < high + 600; kib += 10) limits.push_back(kib);
  for (int kib = high + 600; kib <= high + 6000; kib += 400) limits.push_back(kib);
  int short_of_memory = 0;
  int complete = 0;
  for (int kib : limits) {
    const test_support::ProgramResult result = korvel_within(kib);
    if (not_started(result)) continue;
    const std::string& out = result.output;
    EXPECT_TRUE(indexed(result) || table_outcome(result))
        << kib << " KiB: exit " << result.exit_code << "\n"
        << out.substr(out.size() > 200 ? out.size() - 200 : 0) << "\nerrors: " << result.errors;
    (indexed(result) ? complete : short_of_memory) += 1;
  }
  // The sweep must cross from failing to building, or it shows nothing.
  EXPECT_GT(short_of_memory, 0);
  EXPECT_GT(complete, 0);
}

}  // namespace
