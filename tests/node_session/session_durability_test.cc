// brevix-session's own files, traced: the user file that a new user's record joins and
// the INIT.SRV made from session.conf reach the disk before the rename that puts them
// in place, and their directory is synced after it, so that a power cut during a
// session leaves each whole, old or new.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/node_session/session_installation.h"
#include "tests/support/sync_trace.h"

namespace node_session_test {
namespace {

// The first session makes both files; the second replaces them, with the next user's
// record added and the INIT.SRV of a changed QTH.
TEST(SessionDurability, UserFileAndInitSrvAreSyncedBeforeTheirRenameAndTheDirectoryAfter) {
  SessionInstallation installation;
  for (const char* callsign : {"K1ABC-7", "N1QRS"}) {
    installation.settings({std::string("QTH=") + callsign});
    test_support::SyncTrace trace = test_support::trace_syncs(installation.session_run({"--call", callsign}, "b\n"));
    if (!trace.available) GTEST_SKIP() << "strace cannot trace programs here";
    ASSERT_EQ(trace.result.exit_code, 2) << trace.result.errors;
    for (const char* file : {"session/INF.SYS", "session/INIT.SRV"}) {
      for (const std::string& fault : test_support::replacement_faults(trace, installation.dir().at(file))) {
        ADD_FAILURE() << callsign << ": " << fault;
      }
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
