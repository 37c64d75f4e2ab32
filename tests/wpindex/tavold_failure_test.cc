// Runs of TAVOLD that cannot finish: each must leave the earlier index as it was, with
// no temporary file behind, and end with exit code 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/wpindex/white_pages_fixture.h"

namespace wpindex_test {
namespace {

std::vector<std::string> entries_of(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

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
  EXPECT_EQ(entries_of(directory), (std::vector<std::string>{"TROQ_WP.DAT", "TROQ_WP.NDX"}));
}

// A directory the run may read but not write into: no temporary file can be created.
// Root writes anywhere, so it runs without its capabilities.
TEST_F(TavoldFailure, TemporaryFileThatCannotBeCreated) {
  scratch.write("wp/TROQ_WP.NDX", "earlier index");
  chmod(directory.c_str(), 0555);
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("tavold"), directory};
  if (geteuid() == 0) {
    test_support::ProgramRun probe;
    probe.argv = {"/usr/bin/setpriv", "--bounding-set=-all", "--", "/bin/true"};
    if (test_support::run_program(probe).exit_code != 0) {
      GTEST_SKIP() << "root cannot drop its capabilities here";
    }
    run.argv.insert(run.argv.begin(), {"/usr/bin/setpriv", "--bounding-set=-all", "--"});
  }
  test_support::ProgramResult result = test_support::run_program(run);
  chmod(directory.c_str(), 0755);
  EXPECT_EQ(result.output, expected_until_writing() + "Unable to open output file\n\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX"), "earlier index");
  EXPECT_EQ(entries_of(directory), (std::vector<std::string>{"TROQ_WP.DAT", "TROQ_WP.NDX"}));
}

// Writes fail at the file-size limit, with the signal that would end the run ignored.
TEST_F(TavoldFailure, WriteErrorIsReportedAndKeepsEarlierIndex) {
  scratch.write("wp/TROQ_WP.NDX", "earlier index");
  test_support::ProgramRun run;
  run.argv = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 0 && exec \"$0\" \"$1\"", test_support::built_program("tavold"),
              directory};
  test_support::ProgramResult result = test_support::run_program(run);
  EXPECT_EQ(result.output, expected_until_writing() + "Unable to write output file\n\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX"), "earlier index");
  EXPECT_EQ(entries_of(directory), (std::vector<std::string>{"TROQ_WP.DAT", "TROQ_WP.NDX"}));
}

// A link planted where a temporary file of an earlier version went, or beside the
// index under the name a run would pick, is never written through.
TEST_F(TavoldFailure, PlantedLinksAreNotFollowed) {
  scratch.write("victim", "victim");
  std::filesystem::create_symlink(scratch.at("victim"), scratch.at("wp/TROQ_WP.$$$"));
  std::filesystem::create_symlink(scratch.at("victim"), scratch.at("wp/TROQ_WP.NDX.new-AAAAAA"));
  test_support::ProgramResult result = run_tavold({directory});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(scratch.read("victim"), "victim");
  EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX").size(), 22u);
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
  if (!test_support::starts_under_address_limit(test_support::built_program("tavold"), 65536)) {
    GTEST_SKIP() << "tavold cannot even start under a 64 MiB address-space limit here (qemu-user counts its own "
                    "128 MiB translation buffer, and a 32-bit guest's 4 GiB reservation, against the limit)";
  }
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
