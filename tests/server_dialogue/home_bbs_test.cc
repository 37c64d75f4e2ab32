// The home BBS lookup over white-pages files written here: the probing search at its
// edges, duplicates, stale entries, missing files and damaged files cut at every length.
#include <gtest/gtest.h>

#include <cstring>

#include "server/home_bbs.h"
#include "tests/server_dialogue/dialogue_fixture.h"
#include "tests/server_dialogue/index_files.h"

namespace {

using dialogue_fixtures::DialogueTest;
using dialogue_fixtures::station;
using dialogue_fixtures::white_pages_data_bytes;
using dialogue_fixtures::white_pages_index_bytes;
using dialogue_fixtures::white_pages_index_entry;
using dialogue_fixtures::WhitePagesRow;
using namespace server;

class HomeBbs : public DialogueTest {
 protected:
  void write_white_pages(const std::vector<WhitePagesRow>& rows) {
    scratch.write("bbs/wp/TROQ_WP.DAT", white_pages_data_bytes(rows));
    scratch.write("bbs/wp/TROQ_WP.NDX", white_pages_index_bytes(rows));
  }
  std::string home_of(const char* callsign) {
    return run([&] { print_home_bbs(callsign); }).output;
  }
  std::int32_t find(const char* key) { return find_white_pages_record(scratch.at("bbs\\wp").c_str(), key); }
};

TEST_F(HomeBbs, EveryHeldKeyIsFoundAndEveryOtherIsAbsentWhateverTheIndexSize) {
  for (int size = 0; size <= 17; ++size) {
    std::vector<WhitePagesRow> rows;
    for (int n = 0; n < size; ++n) rows.push_back({"K1A" + std::string(1, static_cast<char>('B' + 2 * n)), "BBS"});
    write_white_pages(rows);
    for (int n = 0; n < size; ++n) {
      EXPECT_EQ(find(rows[static_cast<std::size_t>(n)].callsign.c_str()), n) << size << " " << n;
    }
    for (int n = 0; n <= size; ++n) {
      std::string absent = "K1A" + std::string(1, static_cast<char>('A' + 2 * n));
      EXPECT_EQ(find(absent.c_str()), -1) << size << " " << absent;
    }
    EXPECT_EQ(find("ZZZZZZ"), -1);
    EXPECT_EQ(find(""), -1);
  }
}

TEST_F(HomeBbs, TheHomeBbsLineAndItsMessages) {
  write_white_pages({{"K1ABC", "K1ABC.#EMA.MA.USA.NOAM"}, {"W1XYZ", ""}, {"k1low", "X"}});
  EXPECT_EQ(home_of("K1ABC"), "L17 K1ABC.#EMA.MA.USA.NOAM\n");
  EXPECT_EQ(home_of(" K1ABC"), "L17 K1ABC.#EMA.MA.USA.NOAM\n");
  EXPECT_EQ(home_of("W1XYZ"), "L17 \n");
  EXPECT_EQ(home_of("/K1ABC"), "[B25]\n");
  EXPECT_EQ(home_of("k1low"), "[B25]\n");
  EXPECT_EQ(home_of("N0NE"), "[B25]\n");
}

TEST_F(HomeBbs, DuplicatesStaleEntriesAndRaggedIndexes) {
  write_white_pages({{"K1ABC", "OLD"}, {"K1ABC", "NEW"}, {"W1XYZ", "W"}});
  std::int32_t number = find("K1ABC");
  EXPECT_TRUE(number == 0 || number == 1);
  // An entry whose record now holds another callsign.
  scratch.write("bbs/wp/TROQ_WP.NDX", white_pages_index_entry("K1ABC", 2) + white_pages_index_entry("W1XYZ", 2));
  EXPECT_EQ(home_of("K1ABC"), "[B25]\n");
  EXPECT_EQ(home_of("W1XYZ"), "L17 W\n");
  // Trailing bytes short of an entry play no part.
  scratch.write("bbs/wp/TROQ_WP.NDX", white_pages_index_entry("W1XYZ", 2) + "K1A");
  EXPECT_EQ(home_of("W1XYZ"), "L17 W\n");
  EXPECT_EQ(home_of("ZZ9ZZ"), "[B25]\n");
  // An entry naming a record past the end of the data file.
  scratch.write("bbs/wp/TROQ_WP.NDX", white_pages_index_entry("W1XYZ", 40));
  EXPECT_EQ(home_of("W1XYZ"), "[B25]\n");
}

TEST_F(HomeBbs, MissingOrUnreachableWhitePagesGiveTheMessageAndTheRunGoesOn) {
  auto result = run([&] { print_home_bbs("K1ABC"); });
  EXPECT_EQ(result.output, "[B25]\n");
  EXPECT_EQ(result.exit_code, -1);
  write_white_pages({{"K1ABC", "HOME"}});
  std::string long_directory(70, 'd');
  std::strcpy(server_config().bbs_system_directory, long_directory.c_str());
  EXPECT_EQ(home_of("K1ABC"), "[B25]\n");
}

TEST_F(HomeBbs, ANameSearchShowingManyStationsLooksEachUp) {
  load_callbook(
      {station("K1AAA", "DOE", "JO", "A"), station("K1AAB", "DOE", "JO", "A"), station("K1AAC", "DOE", "JO", "A")});
  write_white_pages({{"K1AAC", "C-HOME"}, {"K1AAA", "A-HOME"}});
  DialogueState state;
  state.state = STATE_LAST_NAME;
  std::string name = "doe";
  run([&] { turn(state, name); });
  DialogueState at_first = *saved_state();
  turn(at_first, "jo");
  auto result = turn(*saved_state(), "a");
  std::string out = result.output;
  EXPECT_NE(out.find("K1AAA   E\nJO A DOE\n1 MAIN ST\nBOSTON, MA  02134\n\nL13 BOSTON, MA\nL17 A-HOME\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("K1AAB   E\nJO A DOE\n1 MAIN ST\nBOSTON, MA  02134\n\nL13 BOSTON, MA\n[B25]\n"),
            std::string::npos);
  EXPECT_NE(out.find("K1AAC   E\nJO A DOE\n1 MAIN ST\nBOSTON, MA  02134\n\nL13 BOSTON, MA\nL17 C-HOME\n[B7]\n"),
            std::string::npos);
}

TEST_F(HomeBbs, FilesCutAtEveryLengthOrFilledWithGarbageNeverCrash) {
  std::vector<WhitePagesRow> rows = {{"K1ABC", "A"}, {"N1XYZ", "B"}, {"W1AW", "C"}};
  std::string data = white_pages_data_bytes(rows);
  std::string index = white_pages_index_bytes(rows);
  for (std::size_t cut = 0; cut <= index.size(); ++cut) {
    scratch.write("bbs/wp/TROQ_WP.NDX", index.substr(0, cut));
    scratch.write("bbs/wp/TROQ_WP.DAT", data);
    for (const char* key : {"K1ABC", "N1XYZ", "W1AW", "AAAA", "ZZZZ"}) home_of(key);
  }
  scratch.write("bbs/wp/TROQ_WP.NDX", index);
  for (std::size_t cut = 0; cut <= data.size(); cut += 7) {
    scratch.write("bbs/wp/TROQ_WP.DAT", data.substr(0, cut));
    EXPECT_EQ(home_of("W1AW"), cut == data.size() ? "L17 C\n" : "[B25]\n") << cut;
  }
  std::string garbage(200, '\xFF');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 37 + 11);
  scratch.write("bbs/wp/TROQ_WP.NDX", garbage);
  scratch.write("bbs/wp/TROQ_WP.DAT", garbage + garbage);
  for (const char* key : {"K1ABC", "", "\x7F"}) home_of(key);
}

}  // namespace
