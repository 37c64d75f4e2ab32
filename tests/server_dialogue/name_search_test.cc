// The name search against a small callbook laid out to show its cases: SMITH finding
// SMITH JR, nearby names grouped, long runs of one name, initials and the index ends.
#include <gtest/gtest.h>

#include <cstring>

#include "common/callbook_record.h"
#include "common/le_bytes.h"
#include "common/name_compare.h"
#include "samapi/multiplex/samapi_client.h"
#include "server/name_search.h"
#include "tests/server_dialogue/dialogue_fixture.h"

namespace {

using dialogue_fixtures::DialogueTest;
using dialogue_fixtures::station;
using namespace server;

class NameSearch : public DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    std::vector<samapi::StationEntry> stations = {
        station("K2AAA", "JONES", "BOB"),          station("K1AAA", "SMITH JR", "JOHN", "A"),
        station("K1AAB", "SMITH JR", "JOHN", "Z"), station("K1AAC", "SMITH JR", "PETER"),
        station("K1AAD", "SMITHSON", "ANN"),       station("K1AAE", "TAYLOR", "TOM"),
    };
    for (int n = 0; n < 18; ++n) {
      stations.push_back(station("W1W" + std::string(1, static_cast<char>('A' + n)) + "A", "WILSON",
                                 "AL" + std::string(1, static_cast<char>('A' + n))));
    }
    load_callbook(stations);
  }

  DialogueState at(std::int16_t state_number, const char* last, std::int32_t position = -1, const char* first = "") {
    DialogueState state;
    state.state = state_number;
    std::strcpy(state.last_name, last);
    std::strcpy(state.first_name, first);
    state.name_position = position;
    return state;
  }

  // The name-index position of the first entry of a last name.
  std::int32_t position_of(const char* last, const char* first = "") {
    DialogueState state = at(STATE_LAST_NAME, last, -1, first);
    run([&] { first[0] ? find_full_name(state) : find_last_name(state); });
    return state.name_position;
  }
};

TEST_F(NameSearch, SmithFindsSmithJrAndMovesToTheFirstNamePrompt) {
  auto result = turn(at(STATE_LAST_NAME, ""), "smith");
  EXPECT_EQ(result.output, "[B9]\n");
  EXPECT_EQ(result.exit_code, 1);
  auto saved = saved_state();
  EXPECT_EQ(saved->state, STATE_FIRST_NAME);
  EXPECT_STREQ(saved->last_name, "SMITH");
  EXPECT_EQ(saved->name_position, position_of("SMITH JR"));
}

TEST_F(NameSearch, SmitListsTheNearbyLastNamesOneLinePerGroup) {
  auto result = turn(at(STATE_LAST_NAME, ""), "smit");
  EXPECT_EQ(result.output, "[B21]\nSMITH JR\nSMITHSON\nTAYLOR\nWILSON\n[B7]\n");
  auto saved = saved_state();
  EXPECT_EQ(saved->state, STATE_LAST_NAME);
  EXPECT_STREQ(saved->last_name, "");
  EXPECT_EQ(saved->name_position, -1);
}

TEST_F(NameSearch, AnEmptyLineAndALineOfTwoLettersAreSearchedAsLastNames) {
  EXPECT_EQ(turn(at(STATE_LAST_NAME, ""), "").output, "[B21]\nJONES\nSMITH JR\nSMITHSON\nTAYLOR\nWILSON\n[B7]\n");
  EXPECT_EQ(turn(at(STATE_LAST_NAME, ""), "no").output, "[B21]\nSMITH JR\nSMITHSON\nTAYLOR\nWILSON\n[B7]\n");
}

TEST_F(NameSearch, AFirstNameFoundGoesToTheInitialPromptAndOneNotFoundListsTheLastName) {
  std::int32_t smith = position_of("SMITH JR");
  auto found = turn(at(STATE_FIRST_NAME, "SMITH", smith), "john");
  EXPECT_EQ(found.output, "[B11]\n");
  EXPECT_EQ(saved_state()->state, STATE_NAME_MORE);
  EXPECT_STREQ(saved_state()->first_name, "JOHN");

  auto missing = turn(at(STATE_FIRST_NAME, "SMITH", smith), "paul");
  EXPECT_EQ(missing.output, "[B22]\nK1AAA JOHN A SMITH JR\nK1AAB JOHN Z SMITH JR\nK1AAC PETER   SMITH JR\n[B9]\n");
  EXPECT_EQ(saved_state()->state, STATE_FIRST_NAME);
  EXPECT_STREQ(saved_state()->first_name, "");
  EXPECT_EQ(saved_state()->name_position, smith);
}

TEST_F(NameSearch, MoreThanFifteenStationsOfALastNameListFifteen) {
  auto result = turn(at(STATE_FIRST_NAME, "WILSON", position_of("WILSON")), "xavier");
  std::string expected = "[B22]\n";
  for (int n = 0; n < 15; ++n) {
    char c = static_cast<char>('A' + n);
    expected += std::string("W1W") + c + "A AL" + c + "   WILSON\n";
  }
  EXPECT_EQ(result.output, expected + "[B9]\n");
}

TEST_F(NameSearch, InitialsSelectStationsOrFallBackToTheListOfTheFullName) {
  std::int32_t john = position_of("SMITH", "JOHN");
  auto with_a = turn(at(STATE_NAME_MORE, "SMITH", john, "JOHN"), "a");
  EXPECT_EQ(with_a.output.find("\nK1AAA   E\nJOHN A SMITH JR\n"), 0u) << with_a.output;
  EXPECT_EQ(with_a.output.find("K1AAB"), std::string::npos);

  // Q lies between the initials A and Z: the walk passes A and stops at Z.
  auto with_q = turn(at(STATE_NAME_MORE, "SMITH", john, "JOHN"), "q");
  EXPECT_EQ(with_q.output, "[B23]\nK1AAA JOHN A SMITH JR\nK1AAB JOHN Z SMITH JR\n[B7]\n");
  // The first station of the position has an initial: an empty line lists instead.
  auto empty = turn(at(STATE_NAME_MORE, "SMITH", john, "JOHN"), "");
  EXPECT_EQ(empty.output, with_q.output);
  // b is the initial B here, and jr the initial J.
  EXPECT_EQ(turn(at(STATE_NAME_MORE, "SMITH", john, "JOHN"), "b").output, with_q.output);
  EXPECT_EQ(turn(at(STATE_NAME_MORE, "SMITH", john, "JOHN"), "jr").output, with_q.output);
  auto saved = saved_state();
  EXPECT_EQ(saved->state, STATE_LAST_NAME);
  EXPECT_EQ(saved->name_position, -1);
  EXPECT_STREQ(saved->last_name, "");
  EXPECT_STREQ(saved->first_name, "");
  EXPECT_STREQ(saved->initial, "");

  std::int32_t tom = position_of("TAYLOR", "TOM");
  auto blank = turn(at(STATE_NAME_MORE, "TAYLOR", tom, "TOM"), "");
  EXPECT_EQ(blank.output.find("\nK1AAE   E\nTOM TAYLOR\n"), 0u) << blank.output;
}

TEST_F(NameSearch, SteppingStopsAtBothEndsOfTheIndexWithoutARequest) {
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE] = {};
  common::store_i32(reply + 4 + 4, 24);  // the last position of 24 entries
  reply[100] = 0x5A;
  int status = 0;
  run([&] { status = next_name_entry(reply); });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(reply[100], 0x5A);
  common::store_i32(reply + 4 + 4, 1);
  run([&] { status = previous_name_entry(reply); });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(reply[100], 0x5A);
  run([&] { status = next_name_entry(reply); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(common::decode_callbook_record(reply + 4).name_position, 2);
}

TEST(NameCompare, ShorterKeysMatchAValueThatGoesOnWithABlank) {
  struct Case {
    const char* key;
    const char* value;
    int sign;
  };
  for (Case c : {Case{"SMITH", "SMITH", 0}, Case{"SMITH", "SMITH JR", 0}, Case{"SMITH", "SMITHSON", -1},
                 Case{"SMIT", "SMITH", -1}, Case{"SMITHSON", "SMITH", 1}, Case{"SMITH JR", "SMITH", 1}, Case{"", "", 0},
                 Case{"", " ", 0}, Case{"", "A", -1}, Case{"Q", "A", 1}, Case{"Q", "Z", -1}, Case{"B", " ", 1},
                 Case{"\xC4", "Z", 1}}) {
    int order = common::compare_name(c.key, c.value);
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.key << " / " << c.value;
  }
}

TEST(SeenList, KeepsEachValueOnce) {
  EXPECT_EQ(seen_list_add(-1), 0);
  EXPECT_EQ(seen_list_add(7), 1);
  EXPECT_EQ(seen_list_add(9), 2);
  EXPECT_EQ(seen_list_add(7), 0);
  EXPECT_EQ(seen_list_add(-1), 0);
  EXPECT_EQ(seen_list_add(7), 1);
}

}  // namespace
