// Whole dialogues with brevix as a BBS user holds them, through pgrun: every prompt,
// display and list byte for byte against a transcript a reviewer can read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/brevix_blackbox/blackbox_installation.h"

namespace blackbox_test {
namespace {

struct DialogueCase {
  const char* name;
  const char* callsign;
  const char* record;
  // One user line per line; the first opens the dialogue and is not looked at.
  const char* lines;
  const char* transcript;
};

class DialogueTranscript : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(DialogueTranscript, MatchesTheKeptTranscript) {
  const DialogueCase& c = GetParam();
  BlackboxInstallation installation;
  test_support::ProgramResult result = installation.session(c.callsign, c.record, c.lines);
  EXPECT_EQ(result.output, expected_transcript(c.transcript));
  EXPECT_EQ(result.exit_code, 0) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DialogueTranscript,
    ::testing::Values(
        // Callsigns found (with white pages, without, a club, a Canadian) and not
        // found; the name search by last name, first name and initial, and a last
        // name that lists its neighbours; a zip code of two pages; bye.
        DialogueCase{"english_user_tours_every_service", "N0CALL", "0",
                     "callbook\nc\nk1abc\nw1aw\nve3abc\nn1qrs\nw9zzz\nn\nsmit\nsmith\njohn\nq\nsmith\nmary\n"
                     "\nz\n06111\n\nb\n",
                     "english_dialogue.txt"},
        // Language byte 1 in INF.SYS chooses the second message file of BREVIX.CFG.
        DialogueCase{"french_user_gets_french_texts", "VE2XYZ", "1", "callbook\nc\nk1abc\nm\n", "french_dialogue.txt"}),
    [](const ::testing::TestParamInfo<DialogueCase>& param_info) { return std::string(param_info.param.name); });

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  std::string::size_type at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The message file is read afresh by every run: a sysop's edit between two sessions
// shows in the next one, and the blocks after an edit that moves them still come
// whole. The same-size edit keeps the file's modification time, so nothing keyed on
// size or time can hide it.
TEST(MessageFileEdit, NextSessionShowsTheEditedTexts) {
  struct Edit {
    const char* name;
    const char* from;
    const char* to;
    bool keep_time;
  };
  const Edit edits[] = {
      {"same size, same time", "Hello $I", "Howdy $I", true},
      {"a line added, later blocks moved", "by zip code.\n", "by zip code.\nOr by a line just added.\n", false},
  };
  for (const Edit& edit : edits) {
    BlackboxInstallation installation;
    const std::filesystem::path english = std::filesystem::path(installation.own_message_files()) / "ENGLISH.TXT";
    const std::string lines = "callbook\nc\nk1abc\nm\nb\n";
    test_support::ProgramResult before = installation.session("N0CALL", "0", lines);

    std::ostringstream text;
    text << std::ifstream(english, std::ios::binary).rdbuf();
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(english);
    std::ofstream(english, std::ios::binary | std::ios::trunc) << replaced(text.str(), edit.from, edit.to);
    if (edit.keep_time) std::filesystem::last_write_time(english, time);

    test_support::ProgramResult after = installation.session("N0CALL", "0", lines);
    const std::string from = replaced(edit.from, "$I", "Pat");
    const std::string to = replaced(edit.to, "$I", "Pat");
    EXPECT_NE(before.output.find(from), std::string::npos) << edit.name;
    EXPECT_EQ(after.output, replaced(before.output, from, to)) << edit.name;
    EXPECT_EQ(after.exit_code, 0) << edit.name << after.errors;
  }
}

}  // namespace
}  // namespace blackbox_test
