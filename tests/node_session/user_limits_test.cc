// brevix-session's files stay bounded however many callsigns connect: a full user file
// gives the record of the user seen least recently to a newcomer, with that user's
// state files; state files unused for STATE_DAYS go at a login, and beyond
// MAX_STATE_FILES the least recently used, without a walk over their directory. The
// clock is moved with faketime (skipped where it is not installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/node_session/session_installation.h"
#include "tests/support/sync_trace.h"

namespace node_session_test {
namespace {

// The session for callsign, ended by F at once, with the clock at fake_time (absolute,
// or "+91d" from now).
test_support::ProgramResult login(const SessionInstallation& installation, const std::string& callsign,
                                  const std::string& fake_time) {
  test_support::ProgramRun run = installation.session_run({"--call", callsign}, "f\n");
  test_support::fake_clock(run, fake_time);
  // faketime's preloaded library comes before AddressSanitizer's.
  run.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return test_support::run_program(run);
}

std::string users(const std::string& bytes) {
  std::string list;
  for (std::size_t at = 0; at + 360 <= bytes.size(); at += 360) list += std::string(bytes.c_str() + at) + " ";
  return list + "+" + std::to_string(bytes.size() % 360);
}

std::set<std::string> entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

TEST(UserLimits, AFullUserFileGivesTheLeastRecentlySeenRecordAway) {
  if (!test_support::clock_can_be_faked()) GTEST_SKIP() << "faketime is not installed or does not reach the suite";
  SessionInstallation installation;
  installation.settings({"MAX_USERS=3"});
  const test_support::ScratchDir& dir = installation.dir();
  struct Step {
    const char* callsign;
    const char* users;
    const char* greeting;
  };
  // One login a minute; K1ABC comes back before the file is full, so N1QRS is then the
  // one seen least recently, and after it W1AAA with its two SSIDs.
  const Step steps[] = {
      {"K1ABC", "K1ABC +0", "Hello John (K1ABC)"},
      {"N1QRS", "K1ABC N1QRS +0", "Hello Mary Ann (N1QRS)"},
      {"W1AAA-1", "K1ABC N1QRS W1AAA +0", "Hello  (W1AAA)"},
      {"W1AAA-2", "K1ABC N1QRS W1AAA +0", "Hello  (W1AAA)"},
      {"K1ABC-5", "K1ABC N1QRS W1AAA +0", "Hello John (K1ABC)"},
      {"N0NEW", "K1ABC N0NEW W1AAA +0", "Hello  (N0NEW)"},
      {"N1QRS", "K1ABC N0NEW N1QRS +0", "Hello Mary Ann (N1QRS)"},
  };
  int minute = 0;
  for (const Step& step : steps) {
    char when[32];
    std::snprintf(when, sizeof when, "2026-12-01 10:%02d:00", minute++);
    test_support::ProgramResult result = login(installation, step.callsign, when);
    ASSERT_EQ(result.exit_code, 0) << step.callsign << ": " << result.errors;
    EXPECT_NE(result.output.find(step.greeting), std::string::npos) << step.callsign << ": " << result.output;
    EXPECT_EQ(users(dir.read("session/INF.SYS")), step.users) << step.callsign;
    if (std::string(step.callsign) == "N0NEW") {
      EXPECT_EQ(entries(dir.at("state")), (std::set<std::string>{"K1ABC", "K1ABC.5", "W1AAA.1", "W1AAA.2", "N0NEW"}))
          << "N1QRS's state file goes with its record";
    }
  }
  EXPECT_EQ(entries(dir.at("state")), (std::set<std::string>{"K1ABC", "K1ABC.5", "N0NEW", "N1QRS"}))
      << "W1AAA's state files, every SSID, go with its record";
}

TEST(UserLimits, StateFilesUnusedForStateDaysGoAtALogin) {
  if (!test_support::clock_can_be_faked()) GTEST_SKIP() << "faketime is not installed or does not reach the suite";
  SessionInstallation installation;
  installation.settings({"STATE_DAYS=90"});
  const test_support::ScratchDir& dir = installation.dir();
  for (const char* callsign : {"K1ABC-1", "K1ABC-2", "N1QRS", "GB100ABC"}) {
    ASSERT_EQ(login(installation, callsign, "+0d").exit_code, 0) << callsign;
  }
  // What is no state file of brevix's stays, and so does what a link leads to.
  dir.write("state/README", "the sysop's\n");
  dir.write("outside", "not the session's\n");
  std::filesystem::create_symlink(dir.at("outside"), dir.at("state/W1OLD"));
  std::filesystem::create_directory(dir.at("state/K9DIR"));
  const std::set<std::string> before = entries(dir.at("state"));

  ASSERT_EQ(login(installation, "N0NEW", "+89d").exit_code, 0);
  std::set<std::string> kept = before;
  kept.insert("N0NEW");
  EXPECT_EQ(entries(dir.at("state")), kept) << "89 days unused is not yet too long";

  ASSERT_EQ(login(installation, "N0NEW", "+91d").exit_code, 0);
  EXPECT_EQ(entries(dir.at("state")), (std::set<std::string>{"N0NEW", "README", "W1OLD", "K9DIR"}));
  EXPECT_TRUE(dir.exists("outside"));
  EXPECT_EQ(users(dir.read("session/INF.SYS")), "K1ABC N1QRS N0NEW +0") << "the records stay";
}

// One base callsign with ever new SSIDs, as in a flood of logins: the files kept stay
// at MAX_STATE_FILES, and the one used least recently goes first.
TEST(UserLimits, BeyondMaxStateFilesTheLeastRecentlyUsedGoes) {
  if (!test_support::clock_can_be_faked()) GTEST_SKIP() << "faketime is not installed or does not reach the suite";
  SessionInstallation installation;
  installation.settings({"MAX_STATE_FILES=3"});
  struct Step {
    const char* callsign;
    std::set<std::string> kept;
  };
  const Step steps[] = {
      {"W1AAA-1", {"W1AAA.1"}},
      {"W1AAA-2", {"W1AAA.1", "W1AAA.2"}},
      {"W1AAA-3", {"W1AAA.1", "W1AAA.2", "W1AAA.3"}},
      {"W1AAA-1", {"W1AAA.1", "W1AAA.2", "W1AAA.3"}},
      {"W1AAA-4", {"W1AAA.1", "W1AAA.3", "W1AAA.4"}},
      {"K1ABC", {"W1AAA.1", "W1AAA.4", "K1ABC"}},
  };
  int minute = 0;
  for (const Step& step : steps) {
    char when[32];
    std::snprintf(when, sizeof when, "2026-12-01 10:%02d:00", minute++);
    ASSERT_EQ(login(installation, step.callsign, when).exit_code, 0) << step.callsign;
    EXPECT_EQ(entries(installation.dir().at("state")), step.kept) << step.callsign;
  }
}

// The files of sessions before the index are taken into it at the first login, down to
// MAX_STATE_FILES; from then on no login reads the directory: not a new SSID's, whose
// state file brevix would otherwise look for in it, nor one whose lowered limit makes
// the session remove many.
TEST(UserLimits, ALoginNeverWalksTheStateFileDirectory) {
  SessionInstallation installation;
  installation.settings({"MAX_STATE_FILES=100"});
  const test_support::ScratchDir& dir = installation.dir();
  ASSERT_EQ(test_support::run_program(installation.session_run({"--call", "K1ABC"}, "f\n")).exit_code, 0);
  const std::string state = dir.read("state/K1ABC");
  ASSERT_FALSE(state.empty());
  std::filesystem::remove(dir.at("session/STATE.SYS"));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    for (int ssid = 1; ssid <= 9; ++ssid)
      dir.write("state/N1Q" + std::string(1, letter) + "." + std::to_string(ssid), state);
  }
  dir.write("state/README", "the sysop's\n");
  const auto state_files = [&] {
    std::set<std::string> names = entries(dir.at("state"));
    names.erase("README");
    return names;
  };
  ASSERT_EQ(test_support::run_program(installation.session_run({"--call", "N0NEW"}, "f\n")).exit_code, 0);
  EXPECT_EQ(state_files().size(), 100u);
  EXPECT_TRUE(dir.exists("state/N0NEW") && dir.exists("state/README"));

  struct Step {
    const char* callsign;
    const char* limit;
    std::size_t kept;
  };
  for (const Step& step : {Step{"N0NEW-2", "100", 100}, Step{"N0NEW", "50", 50}}) {
    installation.settings({std::string("MAX_STATE_FILES=") + step.limit});
    test_support::SyncTrace trace =
        test_support::trace_syncs(installation.session_run({"--call", step.callsign}, "f\n"));
    if (!trace.available) GTEST_SKIP() << "strace cannot trace programs here";
    ASSERT_EQ(trace.result.exit_code, 0) << trace.result.errors;
    for (const test_support::TracedCall& call : trace.calls) {
      EXPECT_FALSE(call.name == "getdents64" && !call.paths.empty() && call.paths[0] == dir.at("state"))
          << step.callsign << ": " << call.line;
    }
    EXPECT_EQ(state_files().size(), step.kept) << step.callsign;
    std::string own = step.callsign;
    std::replace(own.begin(), own.end(), '-', '.');
    EXPECT_EQ(dir.read("state/" + own).size(), state.size()) << step.callsign;
  }
}

}  // namespace
}  // namespace node_session_test
