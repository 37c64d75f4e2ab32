// brevix-session's own files, traced: the user file that a new user's record joins and
// the INIT.SRV made from session.conf reach the disk before the rename that puts them
// in place, and their directory is synced after it, so that a power cut during a
// session leaves each whole, old or new.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace node_session_test
