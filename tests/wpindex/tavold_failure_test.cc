// Runs of TAVOLD that cannot finish: each must leave the earlier index as it was, with
// no temporary file behind, and end with exit code 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/wpindex/white_pages_fixture.h"

namespace wpindex_test {
namespace {

class TavoldFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.write("wp/TROQ_WP.DAT", white_pages_record("W1AW") + white_pages_record("K6TEN"));
    directory = scratch.at("wp");
  }
  std::string expected_until_writing() const {
    return banner() + reading_line(directory) + "\nRecords        2\n" + writing_line(directory);
  }

  test_support::ScratchDir scratch;
  std::string directory;
};

TEST_F(TavoldFailure, IndexThatCannotBeReplaced) {
  scratch.write("wp/TROQ_WP.NDX/keep", "x");
  test_support::ProgramResult result = run_tavold({directory});
  EXPECT_EQ(result.output, expected_until_writing() + "Unable to open output file\n\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX/keep"), "x");
  EXPECT_FALSE(scratch.exists("wp/TROQ_WP.$$$"));
}

TEST_F(TavoldFailure, TemporaryFileThatCannotBeCreated) {
  scratch.write("wp/TROQ_WP.NDX", "earlier index");
  scratch.make_dir("wp/TROQ_WP.$$$");
  test_support::ProgramResult result = run_tavold({directory});
  EXPECT_EQ(result.output, expected_until_writing() + "Unable to open output file\n\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX"), "earlier index");
}

TEST_F(TavoldFailure, WriteErrorIsReportedAndKeepsEarlierIndex) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fail the writes";
  scratch.write("wp/TROQ_WP.NDX", "earlier index");
  std::filesystem::create_symlink("/dev/full", scratch.at("wp/TROQ_WP.$$$"));
  test_support::ProgramResult result = run_tavold({directory});
  EXPECT_EQ(result.output, expected_until_writing() + "Unable to write output file\n\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX"), "earlier index");
  EXPECT_FALSE(std::filesystem::is_symlink(scratch.at("wp/TROQ_WP.$$$")));
}

// The data file is a pipe fed with distinct North American records until the reader,
// held to a small address space, gives up.
TEST(TavoldOutOfMemory, ReportsAndKeepsEarlierIndex) {
#if defined(__SANITIZE_ADDRESS__)
#define TAVOLD_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVOLD_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(TAVOLD_TEST_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  test_support::ScratchDir scratch;
  scratch.make_dir("wp");
  scratch.write("wp/TROQ_WP.NDX", "earlier index");
  const std::string fifo = scratch.at("wp/TROQ_WP.DAT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  std::thread feeder([&fifo] {
    signal(SIGPIPE, SIG_IGN);
    std::FILE* pipe = std::fopen(fifo.c_str(), "wb");
    if (pipe == nullptr) return;
    const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (long n = 0; n < 60000000L; ++n) {
      std::string callsign = "K";
      for (long v = n, i = 0; i < 5; ++i, v /= 36) callsign.push_back(alphabet[v % 36]);
      std::string record = white_pages_record(callsign);
      if (std::fwrite(record.data(), 1, record.size(), pipe) != record.size()) break;
    }
    std::fclose(pipe);
  });

  test_support::ProgramRun run;
  run.argv = {"/bin/sh", "-c", "ulimit -v 65536 && exec \"$0\" \"$1\"", test_support::built_program("tavold"),
              scratch.at("wp")};
  run.timeout_seconds = 120;
  test_support::ProgramResult result = test_support::run_program(run);
  // A reader that opens and leaves the pipe frees a feeder still waiting for one.
  int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (release >= 0) close(release);
  feeder.join();

  const std::string report = "\n\nOut of memory\n\n";
  ASSERT_GE(result.output.size(), report.size());
  EXPECT_EQ(result.output.substr(result.output.size() - report.size()), report);
  EXPECT_EQ(result.output.find("Writing"), std::string::npos);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX"), "earlier index");
}

}  // namespace
}  // namespace wpindex_test
