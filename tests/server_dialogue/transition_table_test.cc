// The dialogue's transition table row by row: state and line in; output blocks in order,
// the state stored before the prompt, and the exit code out. Rows whose query needs no
// callbook are here; the query rows are in the tests of each query.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.h"
#include "server/dialogue_state_machine.h"
#include "server/exit_codes.h"
#include "server/program_text.h"
#include "tests/server_dialogue/dialogue_fixture.h"

namespace {

using dialogue_fixtures::DialogueTest;
using namespace server;

// Feeds single lines to the dialogue in a known state and checks what it prints, which state it
// stores and which exit code it returns. The table covers the prompts with their commands, and one
// loop plays each row as a separate turn over a freshly written state file. The later tests look
// at what a table of states cannot show: the fields cleared on the way, and the split of a turn
// into dispatch_turn, which decides, and finish_turn, which saves and then prompts.
constexpr int UNCHANGED = -100;  // the row ends the dialogue: the state file is not written

// One turn. In the table, exit code 1 goes with a stored state and a prompt, while 0 and 2 go with
// UNCHANGED.
struct Row {
  std::int16_t state;
  const char* line;
  // Copied into the server configuration before the turn. At 0 the command "z" is refused with
  // [B18] at the menu, call and name prompts, yet it still leads from STATE_ZIP_MORE to the zip
  // prompt.
  std::int16_t zip_page_size;
  const char* output;  // "BANNER" stands for the banner and credit lines
  int next_state;
  int exit_code;
};

// Help and refusals end in the prompt of the same state, so the last block of a row tells where
// the user stands. A command for the prompt already showing is refused, such as "n" at the
// last-name prompt. "f" goes one step back, which from the menu means leaving with code 0. The
// states 7 and -1 are unknown and end with code 2 and no text at all.
const Row ROWS[] = {
    {STATE_MENU, "?", 5, "BANNER[B4]\n[B3]\n", STATE_MENU, 1},
    {STATE_MENU, "help", 5, "BANNER[B4]\n[B3]\n", STATE_MENU, 1},
    {STATE_MENU, "b", 5, "[B12]\n", UNCHANGED, 2},
    {STATE_MENU, "c", 5, "[B5]\n", STATE_CALL, 1},
    {STATE_MENU, "f", 5, "[B12]\n", UNCHANGED, 0},
    {STATE_MENU, "M", 5, "[B12]\n", UNCHANGED, 0},
    {STATE_MENU, "n", 5, "[B7]\n", STATE_LAST_NAME, 1},
    {STATE_MENU, "z", 5, "[B13]\n", STATE_ZIP, 1},
    {STATE_MENU, "z", 0, "[B18]\n[B3]\n", STATE_MENU, 1},
    {STATE_MENU, "K1ABC", 5, "[B18]\n[B3]\n", STATE_MENU, 1},
    {STATE_MENU, "", 5, "[B18]\n[B3]\n", STATE_MENU, 1},
    {STATE_CALL, "byes", 5, "[B20]\n[B5]\n", STATE_CALL, 1},
    {STATE_CALL, "bye", 5, "[B12]\n", UNCHANGED, 2},
    {STATE_CALL, "?", 5, "[B6]\n[B5]\n", STATE_CALL, 1},
    {STATE_CALL, "h", 5, "[B6]\n[B5]\n", STATE_CALL, 1},
    {STATE_CALL, "f", 5, "[B3]\n", STATE_MENU, 1},
    {STATE_CALL, "m", 5, "[B12]\n", UNCHANGED, 0},
    {STATE_CALL, "n", 5, "[B7]\n", STATE_LAST_NAME, 1},
    {STATE_CALL, "z", 5, "[B13]\n", STATE_ZIP, 1},
    {STATE_CALL, "z", 0, "[B18]\n[B5]\n", STATE_CALL, 1},
    {STATE_CALL, "c", 5, "[B18]\n[B5]\n", STATE_CALL, 1},
    {STATE_CALL, "", 5, "[B18]\n[B5]\n", STATE_CALL, 1},
    {STATE_LAST_NAME, "?", 5, "[B8]\n[B7]\n", STATE_LAST_NAME, 1},
    {STATE_LAST_NAME, "b", 5, "[B12]\n", UNCHANGED, 2},
    {STATE_LAST_NAME, "c", 5, "[B5]\n", STATE_CALL, 1},
    {STATE_LAST_NAME, "f", 5, "[B3]\n", STATE_MENU, 1},
    {STATE_LAST_NAME, "m", 5, "[B12]\n", UNCHANGED, 0},
    {STATE_LAST_NAME, "z", 5, "[B13]\n", STATE_ZIP, 1},
    {STATE_LAST_NAME, "z", 0, "[B18]\n[B7]\n", STATE_LAST_NAME, 1},
    {STATE_LAST_NAME, "n", 5, "[B18]\n[B7]\n", STATE_LAST_NAME, 1},
    {STATE_FIRST_NAME, "h", 5, "[B10]\n[B9]\n", STATE_FIRST_NAME, 1},
    {STATE_FIRST_NAME, "b", 5, "[B12]\n", UNCHANGED, 2},
    {STATE_FIRST_NAME, "c", 5, "[B5]\n", STATE_CALL, 1},
    {STATE_FIRST_NAME, "f", 5, "[B7]\n", STATE_LAST_NAME, 1},
    {STATE_FIRST_NAME, "m", 5, "[B12]\n", UNCHANGED, 0},
    {STATE_FIRST_NAME, "z", 5, "[B13]\n", STATE_ZIP, 1},
    {STATE_FIRST_NAME, "z", 0, "[B18]\n[B9]\n", STATE_FIRST_NAME, 1},
    {STATE_FIRST_NAME, "n", 5, "[B18]\n[B9]\n", STATE_FIRST_NAME, 1},
    {STATE_ZIP, "?", 5, "[B14]\n[B13]\n", STATE_ZIP, 1},
    {STATE_ZIP, "b", 5, "[B12]\n", UNCHANGED, 2},
    {STATE_ZIP, "c", 5, "[B5]\n", STATE_CALL, 1},
    {STATE_ZIP, "f", 5, "[B3]\n", STATE_MENU, 1},
    {STATE_ZIP, "m", 5, "[B12]\n", UNCHANGED, 0},
    {STATE_ZIP, "n", 5, "[B7]\n", STATE_LAST_NAME, 1},
    {STATE_ZIP, "z", 5, "[B18]\n[B13]\n", STATE_ZIP, 1},
    {STATE_ZIP, "2134", 5, "[B18]\n[B13]\n", STATE_ZIP, 1},
    {STATE_ZIP, "-1234", 5, "[B18]\n[B13]\n", STATE_ZIP, 1},
    {STATE_ZIP, "", 5, "[B18]\n[B13]\n", STATE_ZIP, 1},
    {STATE_ZIP_MORE, "?", 5, "[B14]\n[B15]\n", STATE_ZIP_MORE, 1},
    {STATE_ZIP_MORE, "b", 5, "[B12]\n", UNCHANGED, 2},
    {STATE_ZIP_MORE, "c", 5, "[B5]\n", STATE_CALL, 1},
    {STATE_ZIP_MORE, "f", 5, "[B3]\n", STATE_MENU, 1},
    {STATE_ZIP_MORE, "m", 5, "[B12]\n", UNCHANGED, 0},
    {STATE_ZIP_MORE, "n", 5, "[B7]\n", STATE_LAST_NAME, 1},
    {STATE_ZIP_MORE, "z", 0, "[B13]\n", STATE_ZIP, 1},
    {STATE_ZIP_MORE, "x", 5, "[B18]\n[B15]\n", STATE_ZIP_MORE, 1},
    {7, "c", 5, "", UNCHANGED, 2},
    {-1, "c", 5, "", UNCHANGED, 2},
};

class TransitionTable : public DialogueTest {};

TEST_F(TransitionTable, EveryRowPrintsItsBlocksStoresItsStateAndExits) {
  std::string banner;
  {
    // The banner text is taken from the program itself, so a new version line needs no change
    // here. The inner scope ends the capture before the first turn makes its own.
    platform::ConsoleCapture capture;
    print_banner_and_credits();
    banner = capture.output();
  }
  for (const Row& row : ROWS) {
    SCOPED_TRACE(testing::Message() << "state " << row.state << " line \"" << row.line << "\" zip page "
                                    << row.zip_page_size);
    server_config().zip_page_size = row.zip_page_size;
    DialogueState before;
    before.state = row.state;
    // Values other than the defaults, so that a turn which resets or mixes up fields has something
    // to spoil.
    before.zip_code = 2134;
    before.zip_offset = 5;
    before.name_position = 7;
    std::strcpy(before.last_name, "SMITH");
    // The file must exist beforehand, as the rows marked UNCHANGED compare its bytes before and
    // after.
    write_state(before);
    std::string old_bytes = state_file_bytes();

    auto result = turn(before, row.line);

    std::string expected = row.output;
    // 6 is the length of the word BANNER: "BANNER[B4]\n[B3]\n" becomes the captured text followed
    // by "[B4]\n[B3]\n".
    if (expected.rfind("BANNER", 0) == 0) expected = banner + expected.substr(6);
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.exit_code, row.exit_code);
    if (row.next_state == UNCHANGED) {
      EXPECT_EQ(state_file_bytes(), old_bytes);
    } else {
      auto after = saved_state();
      ASSERT_TRUE(after.has_value());
      EXPECT_EQ(after->state, row.next_state);
      // The zip code travels through turns that have nothing to do with it.
      EXPECT_EQ(after->zip_code, 2134);
    }
  }
}

TEST_F(TransitionTable, LeavingTheFirstNamePromptForgetsTheLastName) {
  // Both commands leave the first-name prompt, "c" for the call prompt and "f" for the last-name
  // prompt. The stored position becomes -1 and not 0.
  for (const char* line : {"c", "f"}) {
    DialogueState before;
    before.state = STATE_FIRST_NAME;
    before.name_position = 12;
    std::strcpy(before.last_name, "SMITH");
    turn(before, line);
    auto after = saved_state();
    ASSERT_TRUE(after.has_value());
    EXPECT_STREQ(after->last_name, "");
    EXPECT_EQ(after->name_position, -1);
  }
  // The exception is "z": it leaves the same prompt but keeps both the name and the position.
  DialogueState before;
  before.state = STATE_FIRST_NAME;
  before.name_position = 12;
  std::strcpy(before.last_name, "SMITH");
  turn(before, "z");
  EXPECT_STREQ(saved_state()->last_name, "SMITH");
  EXPECT_EQ(saved_state()->name_position, 12);
}

TEST_F(TransitionTable, ACallsignOfAnotherFormIsRefusedWithoutACallbook) {
  // No callbook is loaded: any request would end the run with the failure report.
  for (const char* line : {"  k1abc/m", "VE3ABCD", "WA1B2C", "ABCD", "K1-ABC", "4XAB", "      "}) {
    SCOPED_TRACE(line);
    DialogueState before;
    before.state = STATE_CALL;
    auto result = turn(before, line);
    EXPECT_EQ(result.output, "[B20]\n[B5]\n");
    EXPECT_EQ(result.exit_code, 1);
  }
}

TEST_F(TransitionTable, DispatchOnlyDecidesAndFinishTurnAloneSavesAndPrompts) {
  // What dispatch_turn should decide for a line, without any effect on the screen or the state
  // file.
  struct Case {
    std::int16_t state;
    const char* line;
    std::int16_t next_state;
    int exit_code;
    bool farewell;
  };
  const Case cases[] = {
      {STATE_MENU, "c", STATE_CALL, EXIT_STAY, false},
      {STATE_CALL, "b", TurnOutcome::DIALOGUE_ENDS, EXIT_DISCONNECT, true},
      {STATE_ZIP, "m", TurnOutcome::DIALOGUE_ENDS, EXIT_TO_BBS, true},
      {9, "c", TurnOutcome::DIALOGUE_ENDS, EXIT_DISCONNECT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " line " << c.line);
    DialogueState before;
    before.state = c.state;
    write_state(before);
    const std::string old_bytes = state_file_bytes();
    // dispatch_turn takes a pointer to writable characters, so the constant text is copied first.
    std::string line = c.line;
    TurnOutcome outcome{};
    const auto decided = run([&](RunContext& context) { outcome = dispatch_turn(context, before, line.data()); });
    // Even the cases with a farewell print nothing yet; the flag only passes the wish on to the
    // later step.
    EXPECT_EQ(decided.output, "");
    EXPECT_EQ(state_file_bytes(), old_bytes);
    EXPECT_EQ(outcome.next_state, c.next_state);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.farewell, c.farewell);
  }
}

TEST_F(TransitionTable, AFailedSaveEndsTheRunWithoutThePrompt) {
  DialogueState before;
  before.state = STATE_MENU;
  std::string line = "c";
  auto result = run([&](RunContext& context) {
    // The directory does not exist, so the save fails. The path is replaced inside the run, on the
    // context that finish_turn will use.
    std::strcpy(context.state_file_name, scratch.at("missing/dir/N0CALL").c_str());
    return finish_turn(context, before, dispatch_turn(context, before, line.data()));
  });
  EXPECT_EQ(result.exit_code, 0);
  // The prompt must come after the save: printed first, it would invite an answer to a state that
  // was not stored. The failure report stands in its place, and the exit code is 0 where a good
  // turn gives 1.
  EXPECT_EQ(result.output.find("[B5]"), std::string::npos);
  EXPECT_NE(result.output.find("[B19]\n[B17]\n"), std::string::npos);
}

}  // namespace
