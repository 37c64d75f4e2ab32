// brevix-session's own files, traced: the INF.SYS record of a user written in place
// reaches the disk before the session goes on, with the directory entry of a new file;
// the INIT.SRV made from session.conf reaches the disk before the rename that puts it
// in place, and its directory is synced after it, so that a power cut during a session
// leaves each whole, old or new.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/node_session/session_installation.h"
#include "tests/support/sync_trace.h"

namespace node_session_test {
namespace {

// The first session makes both files; the second adds the next user's record and
// replaces the INIT.SRV of a changed QTH; the third sees a known user again.
TEST(SessionDurability, UserRecordIsSyncedAfterItsWriteAndInitSrvBeforeItsRename) {
  SessionInstallation installation;
  const std::string user_file = installation.dir().at("session/INF.SYS");
  const std::string directory = installation.dir().at("session");
  for (const char* callsign : {"K1ABC-7", "N1QRS", "K1ABC"}) {
    installation.settings({std::string("QTH=") + callsign});
    const bool new_file = !installation.dir().exists("session/INF.SYS");
    test_support::SyncTrace trace = test_support::trace_syncs(installation.session_run({"--call", callsign}, "b\n"));
    if (!trace.available) GTEST_SKIP() << "strace cannot trace programs here";
    ASSERT_EQ(trace.result.exit_code, 2) << trace.result.errors;
    for (const std::string& fault :
         test_support::replacement_faults(trace, installation.dir().at("session/INIT.SRV"))) {
      ADD_FAILURE() << callsign << ": " << fault;
    }
    const auto names = [&](const test_support::TracedCall& call, const std::string& path) {
      return call.succeeded && !call.paths.empty() && call.paths[0] == path;
    };
    const auto synced = std::find_if(trace.calls.begin(), trace.calls.end(), [&](const test_support::TracedCall& call) {
      return (call.name == "fdatasync" || call.name == "fsync") && names(call, user_file);
    });
    ASSERT_NE(synced, trace.calls.end()) << callsign << ": " << user_file << " not synced";
    EXPECT_FALSE(std::any_of(trace.calls.begin(), trace.calls.end(),
                             [&](const test_support::TracedCall& call) {
                               return call.name.starts_with("rename") && call.paths.size() == 2 &&
                                      call.paths[1] == user_file;
                             }))
        << callsign << ": " << user_file << " replaced, not written in place";
    if (new_file) {
      EXPECT_TRUE(std::any_of(
          synced + 1, trace.calls.end(),
          [&](const test_support::TracedCall& call) { return call.name == "fsync" && names(call, directory); }))
          << callsign << ": " << directory << " not synced after " << user_file << " was made";
    }
  }
  EXPECT_EQ(installation.dir().read("session/INF.SYS").size(), 2u * 360u);
}

// The white-pages link is made with symlink(2), not written as a file, so what is checked
// is the rename that puts it in place and the sync of its directory after that. The
// trace names a link by where it leads once it exists, so the rename is found by the
// new link's own name, which is gone by then.
// The user is known from a first session, so the link is the one thing the traced session
// changes in the directory.
TEST(SessionDurability, TheWhitePagesLinkIsSyncedIntoItsDirectory) {
  SessionInstallation installation;
  installation.settings({});
  ASSERT_EQ(test_support::run_program(installation.session_run({"--call", "K1ABC"}, "b\n")).exit_code, 2);
  installation.settings({"WHITE_PAGES=" + installation.dir().at("wp")});
  test_support::SyncTrace trace = test_support::trace_syncs(installation.session_run({"--call", "K1ABC"}, "b\n"));
  if (!trace.available) GTEST_SKIP() << "strace cannot trace programs here";
  ASSERT_EQ(trace.result.exit_code, 2) << trace.result.errors;
  const std::string link = installation.dir().at("session/wp");
  const auto renamed = std::find_if(trace.calls.begin(), trace.calls.end(), [&](const test_support::TracedCall& call) {
    return call.name.starts_with("rename") && call.succeeded && call.paths.size() == 2 &&
           call.paths[0] == link + ".new";
  });
  ASSERT_NE(renamed, trace.calls.end()) << "no rename onto " << link;
  const std::string directory = installation.dir().at("session");
  EXPECT_TRUE(std::any_of(renamed + 1, trace.calls.end(),
                          [&](const test_support::TracedCall& call) {
                            return call.name == "fsync" && call.succeeded && call.paths.size() == 1 &&
                                   call.paths[0] == directory;
                          }))
      << directory << " not synced after the rename onto " << link;
}

}  // namespace
}  // namespace node_session_test
