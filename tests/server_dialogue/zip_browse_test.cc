// The zip browse over TROQZIP.DAT files written here: page sizes, group ends, the last
// zip code, foreign and missing indexes, and offsets past the signed 16-bit range.
#include <gtest/gtest.h>

#include "server/zip_browse.h"
#include "tests/server_dialogue/dialogue_fixture.h"
#include "tests/server_dialogue/index_files.h"

namespace {

using dialogue_fixtures::DialogueTest;
using dialogue_fixtures::station;
using dialogue_fixtures::zip_index_bytes;
using dialogue_fixtures::ZipEntry;
using namespace server;

// Lists the stations of one zip code page by page from an index file written by each test, and
// checks the lines and the offset at which the next page starts. An offset of 0 means that nothing
// is left. The dialogue test follows the same offset through the state file, where it waits until
// the user asks for more. The remaining tests move to the edges: missing or foreign files, offsets
// that need the sign bit, and damaged indexes.
const std::string STAMP = "TEST 2026-12-20\r\n";

class ZipBrowse : public DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    std::vector<samapi::StationEntry> stations;
    for (char c = 'A'; c <= 'G'; ++c) stations.push_back(station(std::string("K1A") + c, "DOE", "JO"));
    // The fourth station alone has a middle initial, so both forms of a line occur within the
    // first page.
    stations[3].middle_initial = "Q";
    load_callbook(stations);  // records 0..6 in callsign order
    // 02134 holds records 0..5, 99999 record 6: the list has all seven.
    std::vector<ZipEntry> entries;
    // Each entry pairs a zip code with a record number of the callbook loaded above.
    for (int n = 0; n < 6; ++n) entries.push_back({2134, n});
    entries.push_back({99999, 6});
    scratch.write("sam/TROQZIP.DAT", zip_index_bytes(STAMP, entries));
  }
  // A missing initial still takes its column: "JO" and "DOE" are then three blanks apart.
  static std::string line(char c, const char* initial = " ") {
    return std::string("  K1A") + c + " JO " + initial + " DOE\n";
  }
  std::pair<std::string, std::int16_t> page(std::int32_t zip, std::int16_t offset) {
    // A starting value that no page returns, so an offset that was not set stands out.
    std::int16_t next = -7;
    std::string out =
        run([&](RunContext& context) { next = list_zip_page(context.release_stamp, zip, offset); }).output;
    return {out, next};
  }
};

TEST_F(ZipBrowse, PagesRunToTheEndOfTheGroupWithoutAnEmptyPage) {
  server_config().zip_page_size = 4;
  // Six stations at four a page: the first page returns 4, and the second prints the last two and
  // returns 0.
  EXPECT_EQ(page(2134, 0), std::make_pair(line('A') + line('B') + line('C') + line('D', "Q"), std::int16_t{4}));
  EXPECT_EQ(page(2134, 4), std::make_pair(line('E') + line('F'), std::int16_t{0}));
  server_config().zip_page_size = 6;
  // A page that ends exactly with the group returns 0 rather than 6; otherwise the user would be
  // offered a further page with nothing on it.
  EXPECT_EQ(page(2134, 0).second, 0);
  server_config().zip_page_size = 5;
  EXPECT_EQ(page(2134, 0).second, 5);
  EXPECT_EQ(page(2134, 5), std::make_pair(line('F'), std::int16_t{0}));
  server_config().zip_page_size = 0;
  // A page size of zero or below still lists one station, so the offset moves on and the browse
  // can come to an end.
  EXPECT_EQ(page(2134, 0), std::make_pair(line('A'), std::int16_t{1}));
  server_config().zip_page_size = -3;
  EXPECT_EQ(page(2134, 2), std::make_pair(line('C'), std::int16_t{3}));
}

TEST_F(ZipBrowse, EmptyGroupsLastZipCodeAndForeignOrMissingIndexes) {
  EXPECT_EQ(page(11111, 0), std::make_pair(std::string(), std::int16_t{0}));
  EXPECT_EQ(page(0, 0), std::make_pair(std::string(), std::int16_t{0}));
  // The highest zip code has no following one to mark where its group ends.
  EXPECT_EQ(page(99999, 0), std::make_pair(line('G'), std::int16_t{0}));
  scratch.write("sam/TROQZIP.DAT", zip_index_bytes("OLD RELEASE\r\n", {{2134, 0}}));
  // An index of another release is reported by name, whereas a missing one gives an empty list and
  // no message.
  EXPECT_EQ(page(2134, 0), std::make_pair(scratch.at("sam") + "\\troqzip.dat [B24]\n[B17]\n", std::int16_t{0}));
  std::remove(scratch.at("sam/TROQZIP.DAT").c_str());
  EXPECT_EQ(page(2134, 0), std::make_pair(std::string(), std::int16_t{0}));
}

TEST_F(ZipBrowse, TheDialogueStoresTheNextPageAndReturnsToTheZipPrompt) {
  DialogueState state;
  state.state = STATE_ZIP;
  auto first = turn(state, "02134");
  EXPECT_EQ(first.output, line('A') + line('B') + line('C') + line('D', "Q") + line('E') + "[B15]\n");
  auto saved = *saved_state();
  EXPECT_EQ(saved.state, STATE_ZIP_MORE);
  EXPECT_EQ(saved.zip_code, 2134);
  EXPECT_EQ(saved.zip_offset, 5);
  // An empty line asks for the next page. After the last page the zip prompt returns, and the old
  // offset 5 stays in the file.
  auto second = turn(saved, "");
  EXPECT_EQ(second.output, line('F') + "[B13]\n");
  EXPECT_EQ(saved_state()->state, STATE_ZIP);
  EXPECT_EQ(saved_state()->zip_offset, 5);
  // Five letters read as the zip code 0, whose group is empty.
  EXPECT_EQ(turn(state, "HELLO").output, "[B13]\n");
}

TEST_F(ZipBrowse, AGroupPastTheSigned16BitRangePagesToItsEnd) {
  server_config().zip_page_size = 100;
  std::vector<ZipEntry> entries(32850, ZipEntry{2134, 0});
  scratch.write("sam/TROQZIP.DAT", zip_index_bytes(STAMP, entries));
  auto [out, next] = page(2134, 32700);
  // 32700 + 100 = 32800 is above 32767 and comes back as -32736, so the offset has to be read as
  // unsigned. 50 of the 32850 entries then remain.
  EXPECT_EQ(static_cast<std::uint16_t>(next), 32800);
  auto [rest, last] = page(2134, next);
  EXPECT_EQ(rest.size(), 50 * line('A').size());
  EXPECT_EQ(last, 0);
  // Beyond what 16 bits can count the listing ends instead of wrapping to the start.
  entries.assign(65600, ZipEntry{2134, 0});
  scratch.write("sam/TROQZIP.DAT", zip_index_bytes(STAMP, entries));
  EXPECT_EQ(page(2134, static_cast<std::int16_t>(65400)).second, static_cast<std::int16_t>(65500));
  // 65500 + 100 = 65600, which 16 bits would turn into 64, a place near the start of the group.
  EXPECT_EQ(page(2134, static_cast<std::int16_t>(65500)).second, 0);
}

TEST_F(ZipBrowse, TruncatedAndGarbageIndexesNeverCrash) {
  std::string whole = zip_index_bytes(STAMP, {{2134, 0}, {2134, 1}, {99999, 6}});
  std::vector<std::size_t> cuts;
  for (std::size_t n = 0; n <= 200; ++n) cuts.push_back(n);
  // The cuts gather where reads happen: in the header, around the four-byte slot of zip code 2134
  // at 144 + 4 * 2134 = 8680, and in the last entries. Trying each length of the whole file would
  // take far longer.
  for (std::size_t n = 144 + 4 * 2134 - 8; n <= 144 + 4 * 2136; ++n) cuts.push_back(n);
  for (std::size_t n = whole.size() - 16; n <= whole.size(); ++n) cuts.push_back(n);
  for (std::size_t cut : cuts) {
    scratch.write("sam/TROQZIP.DAT", whole.substr(0, cut));
    EXPECT_EQ(page(2134, 0).second, 0) << cut;
    EXPECT_EQ(page(99999, 0).second, 0) << cut;
  }
  std::string garbage = whole;
  // The stamp is left whole so that the reader goes on into the damaged part.
  for (std::size_t i = STAMP.size(); i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) >> 3);
  scratch.write("sam/TROQZIP.DAT", garbage);
  // -1 and 100000 lie just outside the five-digit range. The results are ignored; only returning
  // counts.
  for (std::int32_t zip : {0, 2134, 50000, 99999, -1, 100000}) page(zip, 0);
}

}  // namespace
