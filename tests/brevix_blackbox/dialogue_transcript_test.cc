// Whole dialogues with brevix as a BBS user holds them, through pgrun: every prompt,
// display and list byte for byte against a transcript a reviewer can read.
#include <gtest/gtest.h>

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
        DialogueCase{"french_user_gets_french_texts", "VE2XYZ", "1", "callbook\nc\nk1abc\nm\n",
                     "french_dialogue.txt"}),
    [](const ::testing::TestParamInfo<DialogueCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace blackbox_test
