// brevix-session black-box through pipes, as URONode's ExtCmd (flag 1) and ax25d start
// it with the callsign as an argument: the dialogue and its exit codes, the user file
// and INIT.SRV it keeps, the white pages it links, the callsigns it refuses, and its
// settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/node_session/session_installation.h"

namespace node_session_test {
namespace {

const std::filesystem::path SOURCE_DIR = SUITE_SOURCE_DIR;

std::string with_line_feeds(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

std::string kept_transcript(const std::string& name) {
  std::ifstream in(SOURCE_DIR / "tests" / "node_session" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// callsign/language/first name of each whole record, and the bytes of a torn tail.
std::string user_file_summary(const std::string& bytes) {
  std::string summary;
  for (std::size_t at = 0; at + 360 <= bytes.size(); at += 360) {
    summary += std::string(bytes.c_str() + at) + "/" + std::to_string(static_cast<int>(bytes[at + 93])) + "/" +
               std::string(bytes.c_str() + at + 139) + " ";
  }
  return summary + "+" + std::to_string(bytes.size() % 360);
}

std::string counted_line(const std::string& text, int wanted) {
  std::istringstream in(text);
  std::string line;
  int counted = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    if (++counted == wanted) return line;
  }
  return "<missing>";
}

TEST(ExtCmdSession, HoldsTheDialogueAndKeepsTheUser) {
  SessionInstallation installation;
  installation.settings({"WHITE_PAGES=" + installation.dir().at("wp")});
  test_support::ProgramResult result = installation.run({"--call", "K1ABC-7"}, "c\nk1abc\nn1qrs\nb\n");
  EXPECT_EQ(result.exit_code, 2) << result.errors;
  EXPECT_EQ(result.output.find('\n'), std::string::npos) << "packet line ends are CR alone";
  EXPECT_EQ(with_line_feeds(result.output), kept_transcript("extcmd_dialogue.txt"));
  EXPECT_EQ(result.errors, "");

  const test_support::ScratchDir& dir = installation.dir();
  EXPECT_EQ(user_file_summary(dir.read("session/INF.SYS")), "K1ABC/0/John +0");
  const std::string init = dir.read("session/INIT.SRV");
  EXPECT_EQ(counted_line(init, 4), "Testville");
  EXPECT_EQ(counted_line(init, 5), dir.at("session") + "/");
  EXPECT_EQ(counted_line(init, 11), "Jean Luc");
  EXPECT_EQ(counted_line(init, 12), "N0SYS");
  EXPECT_EQ(std::filesystem::read_symlink(dir.at("session/wp")), dir.at("wp"));
  EXPECT_TRUE(dir.exists("state/K1ABC.7"));

  // The user comes back, from another SSID: the same record, and F returns to the node.
  // A new user gets the next record, with the language of the settings.
  result = installation.run({"--call", "K1ABC"}, "f\n");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_NE(with_line_feeds(result.output).find("Hello John (K1ABC), welcome"), std::string::npos) << result.output;
  installation.settings({"LANGUAGE=1"});
  result = installation.run({"--call", "n1qrs"}, "f\n");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_NE(with_line_feeds(result.output).find("Bonjour Mary Ann (N1QRS)"), std::string::npos) << result.output;
  EXPECT_EQ(user_file_summary(dir.read("session/INF.SYS")), "K1ABC/0/John N1QRS/1/Mary Ann +0");
  // Without white pages named, the link goes and the home BBS is not known.
  result = installation.run({"--call", "N1QRS"}, "c\nk1abc\nf\nf\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.at("session/wp")));
  EXPECT_NE(with_line_feeds(result.output).find("BBS : inconnu"), std::string::npos) << result.output;
}

TEST(ExtCmdSession, TelnetLineEndsAndWhatTheUserTypes) {
  SessionInstallation installation;
  installation.settings({"LINE_END=CRLF"});
  // Line ends of every kind, controls and 8-bit bytes within the callsign, a line far
  // over the longest kept.
  test_support::ProgramResult result =
      installation.run({"--call", "K1ABC"}, std::string("c\r\nk1\x01"
                                                        "a\x1b"
                                                        "b\xff"
                                                        "c\r") +
                                                std::string(400, 'w') + "\nn1qrs\rb\n");
  EXPECT_EQ(result.exit_code, 2) << result.errors;
  const std::string& out = result.output;
  for (std::size_t at = 0; at < out.size(); ++at) {
    if (out[at] == '\n') {
      ASSERT_TRUE(at > 0 && out[at - 1] == '\r') << "a lone LF at " << at;
    }
    if (out[at] == '\r') {
      ASSERT_TRUE(at + 1 < out.size() && out[at + 1] == '\n') << "a lone CR at " << at;
    }
  }
  std::string shown = out;
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_NE(shown.find("\nK1ABC   E\nJOHN SMITH\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("That callsign is not in the callbook.\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nN1QRS   E\nMARY ANN SMITH\n"), std::string::npos) << shown;
}

// A telnet client negotiates before the callsign and sends its window size (here 80 by
// 13, a CR among the bytes) in the middle of a line: none of it reaches brevix.
TEST(ExtCmdSession, TakesATelnetClientsNegotiationOutOfItsLines) {
  SessionInstallation installation;
  installation.settings({"LINE_END=CRLF"});
  const std::string iac = "\xff";
  const std::string opening = iac + "\xfd\x03" + iac + "\xfb\x18" + iac + "\xfb\x1f" + iac + "\xfa\x18" +
                              std::string("\0", 1) + "XTERM" + iac + "\xf0";
  const std::string naws = iac + "\xfa\x1f" + std::string("\0P\0\r", 4) + iac + "\xf0";
  test_support::ProgramResult result =
      installation.run({"--call-from-first-line"}, opening + "k1abc\r\nc\r\nk1" + naws + "abc\r\nb\r\n");
  EXPECT_EQ(result.exit_code, 2) << result.errors;
  std::string shown = result.output;
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_NE(shown.find("Hello John (K1ABC), welcome"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nK1ABC   E\nJOHN SMITH\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("not in the callbook"), std::string::npos) << shown;
}

TEST(ExtCmdSession, RefusesWhatIsNoCallsignAndTouchesNoFile) {
  SessionInstallation installation;
  for (const char* callsign : {"", "../../etc/passwd", "K1ABC;ls", "$(id)", "K1ABC-1-2", "-K1ABC", "K1ABC-",
                               "ABCDEFGHIJ", "K1 ABC", "K1ABC\x01"}) {
    test_support::ProgramResult result = installation.run({"--call", callsign}, "c\nk1abc\n");
    EXPECT_EQ(result.exit_code, 1) << callsign;
    EXPECT_EQ(result.output, "\rNo valid callsign came from the node; the callbook session ends.\r") << callsign;
    EXPECT_NE(result.errors.find("refused the callsign"), std::string::npos) << result.errors;
  }
  EXPECT_TRUE(std::filesystem::is_empty(installation.dir().at("session")));
  EXPECT_TRUE(std::filesystem::is_empty(installation.dir().at("state")));
}

TEST(ExtCmdSession, AddsToAUserFileWithATornTail) {
  SessionInstallation installation;
  std::string records(2 * 360, '\0');
  records.replace(0, 6, "N0CALL");
  records.replace(139, 3, "Pat");
  records.replace(360, 6, "VE2XYZ");
  records[360 + 93] = 1;
  installation.dir().write("session/INF.SYS", records + std::string(100, 'z'));
  test_support::ProgramResult result = installation.run({"--call", "K1ABC"}, "f\n");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(user_file_summary(installation.dir().read("session/INF.SYS")), "N0CALL/0/Pat VE2XYZ/1/ K1ABC/0/John +0");
  // A base callsign too long for the record is served without one, and greeted by it.
  for (const auto& [callsign, greeting] :
       {std::pair{"GB100ABC", "Hello  (GB100ABC), welcome"}, std::pair{"K1ABCDEFG", "Hello  (K1ABCDEFG), welcome"},
        std::pair{"dl1abcd-5", "Hello  (DL1ABCD), welcome"}}) {
    result = installation.run({"--call", callsign}, "f\n");
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_NE(with_line_feeds(result.output).find(greeting), std::string::npos) << result.output;
  }
  EXPECT_EQ(installation.dir().read("session/INF.SYS").size(), 3u * 360u);
}

// LinBPQ's first line may come in one piece with the user's first lines, in any case
// and with CR LF: the callsign is that line alone, and the rest are the user's.
TEST(ExtCmdSession, TakesTheCallsignFromAFirstLineSentWithTheUsersLines) {
  SessionInstallation installation;
  test_support::ProgramResult result =
      installation.run({"--call-from-first-line"}, "  k1abc-2 \r\nc\r\nn1qrs\r\nb\r\n");
  EXPECT_EQ(result.exit_code, 2) << result.errors;
  const std::string shown = with_line_feeds(result.output);
  EXPECT_NE(shown.find("Hello John (K1ABC), welcome"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nMARY ANN SMITH\n"), std::string::npos) << shown;
  EXPECT_TRUE(installation.dir().exists("state/K1ABC.2"));
  EXPECT_EQ(user_file_summary(installation.dir().read("session/INF.SYS")), "K1ABC/0/John +0");
}

// How each end of a session reaches the node: brevix's own ends (F and B), a user who
// goes away, and the faults that leave the user with the out-of-order line and the
// sysop with the reason.
TEST(ExtCmdSession, EndsAsBrevixOrTheUserOrAFaultEndsIt) {
  SessionInstallation installation;
  const test_support::ScratchDir& dir = installation.dir();
  // Stand-ins for a broken brevix: each greets at turn 0 and stays, then fails so.
  for (const auto& [name, failure] : {std::pair{"exits7", "exit 7"}, {"killed", "kill -9 $$"}, {"exits3", "exit 3"}}) {
    dir.write(std::string("broken/") + name,
              std::string("#!/bin/sh\ncase $2 in 0) echo Greeting; exit 1;; esac\n") + failure + "\n");
    std::filesystem::permissions(dir.at(std::string("broken/") + name), std::filesystem::perms::owner_all);
  }
  const std::string out_of_order = "\rThe callbook is out of order just now; please tell the sysop.\r";
  struct Row {
    std::string brevix;  // "" for the real one
    std::string input;
    int exit_code;
    std::string output_ends;  // the last bytes sent to the user
    std::string logged;       // in the error stream, "" for nothing
  };
  const Row rows[] = {
      {"", "f\n", 0, "73 John, thanks for using the callbook of Testville.\r", ""},
      {"", "b\n", 2, "73 John, thanks for using the callbook of Testville.\r", ""},
      {"", "c\n", 0, "Callsign (H=Help, F=Menu) > ", ""},
      {dir.at("broken/exits3"), "anything\n", 0, "Greeting\r", ""},
      {dir.at("broken/exits7"), "anything\n", 1, "Greeting\r" + out_of_order,
       dir.at("broken/exits7") + " ended abnormally (exit code 7) for K1ABC at turn 1"},
      {dir.at("broken/killed"), "anything\n", 1, "Greeting\r" + out_of_order,
       dir.at("broken/killed") + " ended abnormally (exit code -1) for K1ABC"},
      {dir.at("broken/missing"), "f\n", 1, out_of_order, "cannot start " + dir.at("broken/missing") + " for K1ABC"},
  };
  for (const Row& row : rows) {
    installation.settings({row.brevix.empty() ? "" : "BREVIX=" + row.brevix});
    test_support::ProgramResult result = installation.run({"--call", "K1ABC"}, row.input);
    SCOPED_TRACE(row.brevix + " " + row.input);
    EXPECT_EQ(result.exit_code, row.exit_code) << result.errors;
    EXPECT_TRUE(result.output.ends_with(row.output_ends)) << result.output;
    if (row.logged.empty()) EXPECT_EQ(result.errors, "");
    else EXPECT_NE(result.errors.find("brevix-session: " + row.logged), std::string::npos) << result.errors;
  }
}

// INIT.SRV follows session.conf as it changes, and its values are taken as written.
TEST(ExtCmdSession, GreetsWithTheQthOfTheSettingsAsWritten) {
  SessionInstallation installation;
  for (const char* qth : {"Old Town $(touch pwned) `id` $HOME", "New Town"}) {
    installation.settings({std::string("QTH='") + qth + "'"});
    test_support::ProgramResult result = installation.run({"--call", "K1ABC"}, "f\n");
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_NE(with_line_feeds(result.output).find(std::string("welcome to the callbook of ") + qth + ".\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(counted_line(installation.dir().read("session/INIT.SRV"), 4), qth);
  }
  EXPECT_FALSE(installation.dir().exists("pwned"));
  EXPECT_FALSE(installation.dir().exists("pg/pwned"));
}

TEST(SessionSettings, CheckNamesEveryLineItCannotTake) {
  SessionInstallation installation;
  installation.settings({"LINE_END=LF", "IDLE_TIMEOUT=0", "SESSION_LIMIT=10m", "LANGUAGE=300", "QTH='a;b'",
                         "IDLE_TIMOUT=60", "not an assignment", "MAX_USERS=0", "STATE_DAYS=ninety",
                         "MAX_STATE_FILES=1000001"});
  test_support::ProgramResult result = installation.run({"--check"}, "");
  EXPECT_EQ(result.exit_code, 1);
  for (const char* named :
       {"line 8: LINE_END must be CR or CRLF", "line 9: IDLE_TIMEOUT must be a number",
        "line 10: SESSION_LIMIT must be a number", "line 11: LANGUAGE must be a language",
        "line 12: QTH must be one line", "line 13: IDLE_TIMOUT is not a setting", "line 14 is no NAME=value assignment",
        "line 15: MAX_USERS must be a number of users", "line 16: STATE_DAYS must be a number of days",
        "line 17: MAX_STATE_FILES must be a number of files"}) {
    EXPECT_NE(result.errors.find(named), std::string::npos) << named << "\n" << result.errors;
  }
  installation.settings({"LINE_END=CRLF", "IDLE_TIMEOUT=60", "SESSION_LIMIT=600", "LANGUAGE=1", "MAX_USERS=1000000",
                         "STATE_DAYS=1", "MAX_STATE_FILES=1"});
  result = installation.run({"--check"}, "");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  // The settings file the package ships.
  test_support::ProgramRun shipped;
  shipped.argv = {test_support::built_program("brevix-session"), "--config",
                  (SOURCE_DIR / "tools" / "session" / "etc" / "session.conf").string(), "--check"};
  result = test_support::run_program(shipped);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
}

}  // namespace
}  // namespace node_session_test
