// The strace log reader behind the durability tests: a misread log fails every writer's
// check at once (or passes one that should fail), whatever the writers do.
#include "tests/support/sync_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::TracedCall;

// A replacement as the writers make it, each line prefixed with the process id as
// strace writes it: padded with blanks to five characters.
std::string replacement_log(const std::string& pid) {
  const std::string p = pid + std::string(pid.size() < 5 ? 5 - pid.size() : 0, ' ') + (pid.size() >= 5 ? " " : "");
  return p +
         "openat(AT_FDCWD</srv/out>, \"A.tmp-1\", O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0644) = "
         "3</srv/out/A.tmp-1>\n" +
         p + "fsync(3</srv/out/A.tmp-1>) = 0\n" + p +
         "renameat2(AT_FDCWD</srv/out>, \"A.tmp-1\", AT_FDCWD</srv/out>, \"A\", 0) = 0\n" + p +
         "openat(AT_FDCWD</srv/out>, \"/srv/out\", O_RDONLY|O_DIRECTORY|O_CLOEXEC) = 4</srv/out>\n" + p +
         "fsync(4</srv/out>) = 0\n" + p + "+++ exited with 0 +++\n";
}

TEST(StraceLog, CallsAreReadWhateverTheWidthOfTheProcessId) {
  for (const char* pid : {"4", "812", "9999", "12345", "4194303"}) {
    SCOPED_TRACE(pid);
    test_support::SyncTrace trace;
    trace.calls = test_support::parse_strace_log(replacement_log(pid), "/elsewhere");
    ASSERT_EQ(trace.calls.size(), 5u);
    EXPECT_EQ(trace.calls[2].name, "renameat2");
    EXPECT_EQ(trace.calls[2].paths, (std::vector<std::string>{"/srv/out/A.tmp-1", "/srv/out/A"}));
    EXPECT_TRUE(trace.calls[2].succeeded);
    EXPECT_EQ(test_support::replacement_faults(trace, "/srv/out/A"), std::vector<std::string>{});
  }
}

// With -f, a call that another process interrupts is printed in two parts; it counts
// where it ended, with the result of its second part.
TEST(StraceLog, ACallSplitByAnotherProcessIsJoined) {
  const std::string log =
      "12    fsync(3</srv/out/A.tmp-1> <unfinished ...>\n"
      "13    unlinkat(AT_FDCWD</srv>, \"gone\", 0) = -1 ENOENT (No such file or directory)\n"
      "12    <... fsync resumed>) = 0\n"
      "13    renameat2(AT_FDCWD</srv/out>, \"B.new\", AT_FDCWD</srv/out>, \"B\", 0 <unfinished ...>\n"
      "12    <... openat resumed>) = 5\n"
      "13    <... renameat2 resumed>) = -1 EXDEV (Invalid cross-device link)\n";
  const std::vector<TracedCall> calls = test_support::parse_strace_log(log, "/elsewhere");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "unlinkat");
  EXPECT_FALSE(calls[0].succeeded);
  EXPECT_EQ(calls[1].name, "fsync");
  EXPECT_EQ(calls[1].paths, std::vector<std::string>{"/srv/out/A.tmp-1"});
  EXPECT_TRUE(calls[1].succeeded);
  EXPECT_EQ(calls[2].name, "renameat2");
  EXPECT_EQ(calls[2].paths, (std::vector<std::string>{"/srv/out/B.new", "/srv/out/B"}));
  EXPECT_FALSE(calls[2].succeeded);
}

// A missing rename says which calls named the target, so that a failure explains itself.
TEST(StraceLog, AMissingRenameQuotesTheCallsNamingTheTarget) {
  test_support::SyncTrace trace;
  trace.calls = test_support::parse_strace_log(replacement_log("77"), "/elsewhere");
  const std::vector<std::string> faults = test_support::replacement_faults(trace, "/srv/other/A");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0],
            "no rename onto /srv/other/A among 5 traced calls; those naming A:\n"
            "  openat(AT_FDCWD</srv/out>, \"A.tmp-1\", O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0644) = "
            "3</srv/out/A.tmp-1>\n"
            "  fsync(3</srv/out/A.tmp-1>) = 0\n"
            "  renameat2(AT_FDCWD</srv/out>, \"A.tmp-1\", AT_FDCWD</srv/out>, \"A\", 0) = 0");
}

}  // namespace
