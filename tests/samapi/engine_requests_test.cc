// Every SAMAPI request against a small fixture callbook, answered through the same
// multiplex call the suite's programs make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/callbook_record.h"
#include "common/le_bytes.h"
#include "samapi/engine/engine.h"
#include "samapi/engine/sqlite_handle.h"
#include "samapi/multiplex/samapi_client.h"
#include "tests/samapi/station_fixtures.h"
#include "tests/support/fixture_callbook.h"

namespace {

using common::CallbookRecord;
using samapi_tests::small_callbook;
using samapi_tests::station;

// Holds the reply both decoded and raw: the record is for checking fields, the bytes for checking
// that a failed request left nothing behind.
struct Answer {
  std::uint8_t status;
  CallbookRecord record;
  std::uint8_t bytes[common::SAMAPI_RECORD_REPLY_SIZE];
};

// The record starts at byte 4 of the reply, after the status in byte 0. It is decoded whatever the
// status, so tests can also look at the nearest entry that comes with status 1, or at the empty
// record of a refusal.
Answer ask(const common::SamapiRequest& request) {
  Answer answer{};
  answer.status = samapi::samapi_call(request, answer.bytes, sizeof answer.bytes);
  answer.record = common::decode_callbook_record(answer.bytes + 4);
  return answer;
}

// Callers start at the second byte of a reply, since the first holds the status, which is not zero
// on a miss.
bool all_zero(const std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

class EngineRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the callbook is made, so that a value inherited from the shell cannot affect
    // which callbook answers.
    unsetenv("SAMAPI");
    fixture_ = test_support::make_fixture_callbook(scratch_, "sam", small_callbook());
    ASSERT_TRUE(samapi::samapi_present());
  }
  // Declared before the fixture so that it is destroyed after it, and the directory outlasts what
  // refers to it.
  test_support::ScratchDir scratch_;
  test_support::FixtureCallbook fixture_;
};

// Both answers begin at byte 4, but the version is a 16-bit number and the count a 32-bit one, so
// eight bytes of reply hold either.
TEST_F(EngineRequests, VersionAndRecordCount) {
  std::uint8_t reply[8] = {};
  EXPECT_EQ(samapi::samapi_call(common::make_version_request(), reply, sizeof reply), 0);
  EXPECT_EQ(common::load_u16(reply + 4), 100);
  EXPECT_EQ(samapi::samapi_call(common::make_record_count_request(), reply, sizeof reply), 0);
  EXPECT_EQ(common::load_i32(reply + 4), 5);
}

// The callsign is asked for in lower case and comes back in capitals, as do the names.
TEST_F(EngineRequests, FindCallGivesTheNormalisedRecord) {
  Answer found = ask(common::make_find_call_request("w1xyz"));
  ASSERT_EQ(found.status, 0);
  // Records are numbered from 0 in callsign order, while name positions start at 1. W1XYZ is
  // fourth by callsign, hence 3, and last of the five by name, hence 5.
  EXPECT_EQ(found.record.record_number, 3);
  EXPECT_EQ(found.record.name_position, 5);
  EXPECT_EQ(found.record.name_group, 4);
  EXPECT_STREQ(found.record.callsign, "W1XYZ");
  EXPECT_STREQ(found.record.last_name, "ZED");
  EXPECT_STREQ(found.record.first_name, "BOB");
  EXPECT_STREQ(found.record.middle_initial, "Q");
  EXPECT_STREQ(found.record.zip_text, "02134");
  EXPECT_EQ(found.record.zip_code, 2134);

  Answer no_initial = ask(common::make_find_call_request("K1AAA"));
  ASSERT_EQ(no_initial.status, 0);
  // A missing initial comes back as one blank, not as an empty string.
  EXPECT_STREQ(no_initial.record.middle_initial, " ");

  Answer missing = ask(common::make_find_call_request("K9NONE"));
  // Status 1 means that the request was understood but nothing matched; requests that cannot be
  // served get 2.
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(all_zero(missing.bytes + 1, sizeof missing.bytes - 1));
}

// Three different selectors all reach the record by number, so the selector does not change the
// answer. The valid numbers are 0 to 4; one past the end and -1 are both refused.
TEST_F(EngineRequests, GetRecordByNumberWithAnySelector) {
  struct Case {
    std::uint16_t selector;
    std::int32_t number;
    int status;
    const char* callsign;
  } cases[] = {{124, 0, 0, "K1AAA"}, {95, 4, 0, "W9ZZZ"}, {7, 2, 0, "N2CCC"}, {124, 5, 2, ""}, {95, -1, 2, ""}};
  for (const Case& c : cases) {
    Answer answer = ask(common::make_get_record_request(c.selector, c.number));
    EXPECT_EQ(answer.status, c.status) << c.number;
    EXPECT_STREQ(answer.record.callsign, c.callsign) << c.number;
    // A refused reply has no record, and its decoded number would say nothing about the number
    // asked for.
    if (c.status == 0) {
      EXPECT_EQ(answer.record.record_number, c.number);
    }
  }
}

// A group is numbered by last name, not by entry: K1AAA and W1XYZ are both ZED, so positions 4 and
// 5 share group 4.
TEST_F(EngineRequests, NameEntriesRunInNameOrderWithOneGroupPerLastName) {
  struct Case {
    std::int32_t position;
    const char* callsign;
    std::int32_t group;
  } cases[] = {{1, "W9ZZZ", 1}, {2, "K1BBB", 2}, {3, "N2CCC", 3}, {4, "K1AAA", 4}, {5, "W1XYZ", 4}};
  for (const Case& c : cases) {
    Answer answer = ask(common::make_get_name_entry_request(c.position));
    ASSERT_EQ(answer.status, 0) << c.position;
    EXPECT_STREQ(answer.record.callsign, c.callsign);
    EXPECT_EQ(answer.record.name_position, c.position);
    EXPECT_EQ(answer.record.name_group, c.group);
  }
  // Position 0 is refused because name entries start at 1, unlike records; 6 is one past the last
  // of the five.
  EXPECT_EQ(ask(common::make_get_name_entry_request(0)).status, 2);
  EXPECT_EQ(ask(common::make_get_name_entry_request(6)).status, 2);
}

// Selector 126 searches by last name alone and 124 by last and first name. Status 0 is a match and
// 1 a miss, and a miss still carries the first entry that sorts after the key, or the last entry
// if none does.
TEST_F(EngineRequests, FindNameMatchesOrGivesTheNearestEntry) {
  struct Case {
    std::uint16_t selector;
    const char* last;
    const char* first;
    int status;
    std::int32_t position;
  } cases[] = {
      {126, "SMITH", "", 0, 2},                              // the key and a blank match "SMITH JR"
      {126, "SMIT", "", 1, 2},                               // matches neither SMITH JR nor SMITHSON
      {126, "SMITHSON", "", 0, 3},  {126, "ZED", "", 0, 4},  // the first of two entries
      {126, "AAA", "", 1, 1},       {126, "ZZZ", "", 1, 5},  // nothing sorts after: the last entry
      {126, "zed", "", 0, 4},       {124, "ZED", "BOB", 0, 5},
      {124, "SMITH", "JOHN", 0, 2}, {124, "ZED", "B", 1, 5},  // "B" and a blank does not match BOB
      {124, "ZED", "CAROL", 1, 5},  {124, "ADAMS", "", 1, 1},
  };
  for (const Case& c : cases) {
    Answer answer = ask(common::make_find_name_request(c.selector, c.last, c.first));
    EXPECT_EQ(answer.status, c.status) << c.last << "/" << c.first;
    // The position is checked on misses as well, because a caller can go on browsing from the
    // nearest entry.
    EXPECT_EQ(answer.record.name_position, c.position) << c.last << "/" << c.first;
  }
  // The selector between the two valid ones is refused outright, even though ZED exists.
  EXPECT_EQ(ask(common::make_find_name_request(125, "ZED", "")).status, 2);
}

// The city comes back as text from byte 4. A zip that is unknown, too short or not made of digits
// gets the same status 2, so a caller cannot tell these apart.
TEST_F(EngineRequests, ZipLookupKnowsTheMostCommonCityOfEachZip) {
  std::uint8_t reply[common::SAMAPI_ZIP_REPLY_SIZE];
  ASSERT_EQ(samapi::samapi_call(common::make_zip_lookup_request("02134"), reply, sizeof reply), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(reply + 4), "BOSTON, MA");
  EXPECT_EQ(samapi::samapi_call(common::make_zip_lookup_request("99999"), reply, sizeof reply), 2);
  EXPECT_EQ(samapi::samapi_call(common::make_zip_lookup_request("0213"), reply, sizeof reply), 2);
  EXPECT_EQ(samapi::samapi_call(common::make_zip_lookup_request("ABCDE"), reply, sizeof reply), 2);
}

// The engine is opened directly for the second half, because samapi_call takes a whole request and
// cannot pass on a shortened one.
TEST_F(EngineRequests, UnknownCodesAndShortRequestsAreRefused) {
  for (std::uint8_t code : {1, 3, 8, 20, 22, 255}) {
    common::SamapiRequest request;
    request.bytes[0] = code;
    std::uint8_t reply[8] = {};
    EXPECT_GE(samapi::samapi_call(request, reply, sizeof reply), 2) << int(code);
  }
  std::unique_ptr<samapi::Engine> engine = samapi::Engine::open(fixture_.sam_directory);
  ASSERT_TRUE(engine);
  const common::SamapiRequest find = common::make_find_call_request("K1AAA");
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE] = {};
  // Eight bytes are too few for a request that carries a callsign; the length given must decide,
  // although the full request lies in memory behind it.
  engine->answer(find.bytes.data(), 8, reply, sizeof reply);
  EXPECT_EQ(reply[0], 2);
  engine->answer(find.bytes.data(), 0, reply, sizeof reply);
  EXPECT_EQ(reply[0], 2);
}

TEST_F(EngineRequests, AShortReplyBufferIsNeverOverrun) {
  std::unique_ptr<samapi::Engine> engine = samapi::Engine::open(fixture_.sam_directory);
  ASSERT_TRUE(engine);
  const common::SamapiRequest find = common::make_find_call_request("K1AAA");
  std::uint8_t reply[64];
  // The filler is a value that the test can recognise later, so any byte written past the stated
  // size shows.
  std::memset(reply, 0xEE, sizeof reply);
  // The size 42 cuts the callsign, which starts at byte 40, after two characters. The status is
  // still 0: a short buffer shortens the answer but does not turn it into a failure.
  engine->answer(find.bytes.data(), find.bytes.size(), reply, 42);
  EXPECT_EQ(reply[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply + 40), 2), "K1");  // callsign at 4 + 36, cut
  for (std::size_t i = 42; i < sizeof reply; ++i) EXPECT_EQ(reply[i], 0xEE) << i;
  // With a size of zero even the status must not be written, so a null buffer has to be harmless.
  engine->answer(find.bytes.data(), find.bytes.size(), nullptr, 0);
}

TEST_F(EngineRequests, RandomRequestsOnlyEverGetAStatus) {
  std::unique_ptr<samapi::Engine> engine = samapi::Engine::open(fixture_.sam_directory);
  ASSERT_TRUE(engine);
  // The fixed seed makes a failing sequence repeatable.
  std::mt19937 random(20261220);
  for (int round = 0; round < 20000; ++round) {
    std::uint8_t request[64];
    for (std::uint8_t& byte : request) byte = static_cast<std::uint8_t>(random());
    // The first byte is the request code. Keeping it below 24 sends many rounds into the real
    // handlers, where a fully random byte would mostly be refused at once.
    request[0] = static_cast<std::uint8_t>(random() % 24);
    std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE];
    // Request lengths run from 0 to 63 and reply sizes from 0 to one less than a full record
    // reply, so truncation on both sides is tried together with random contents.
    engine->answer(request, random() % sizeof request, reply, random() % sizeof reply);
  }
  // An ordinary lookup afterwards shows that the callbook still answers.
  Answer still = ask(common::make_find_call_request("K1BBB"));
  EXPECT_EQ(still.status, 0);
}

// A walk steps one kept cursor from record to record; any other number seeks afresh.
// Runs, repeats, jumps back and forth, the end of the table, refused numbers and other
// requests in between must all answer exactly as an engine opened for that one request.
TEST(EngineRecordWalk, SequentialAndRandomRecordsAnswerAsFreshLookups) {
  unsetenv("SAMAPI");
  test_support::ScratchDir scratch;
  std::vector<samapi::StationEntry> stations;
  constexpr std::int32_t COUNT = 300;
  for (std::int32_t i = 0; i < COUNT; ++i) {
    // The two letters count in base 26, so all 300 callsigns differ; a repeat would replace an
    // earlier station and leave fewer records than COUNT. For example, i = 27 gives K7BBX.
    const std::string callsign = "K" + std::to_string(i % 10) + std::string(1, char('A' + i / 26 % 26)) +
                                 std::string(1, char('A' + i % 26)) + "X";
    // The last names repeat every 37 stations, so name groups have several members, and the zips
    // stay at five digits, up to 12093.
    stations.push_back(station(callsign.c_str(), ("LAST" + std::to_string(i % 37)).c_str(), "FIRST", "",
                               std::to_string(10000 + i * 7).c_str()));
  }
  const test_support::FixtureCallbook fixture = test_support::make_fixture_callbook(scratch, "sam", stations);

  using Bytes = std::vector<std::uint8_t>;
  // Returns the whole reply, so that comparisons cover each byte and not just the decoded fields.
  auto answer_of = [](samapi::Engine& engine, const common::SamapiRequest& request) {
    Bytes reply(common::SAMAPI_RECORD_REPLY_SIZE);
    engine.answer(request.bytes.data(), request.bytes.size(), reply.data(), reply.size());
    return reply;
  };
  // The reference answers come from a new engine for each number, so no cursor position can carry
  // over from one to the next.
  std::vector<Bytes> fresh;
  for (std::int32_t n = 0; n < COUNT; ++n) {
    std::unique_ptr<samapi::Engine> once = samapi::Engine::open(fixture.sam_directory);
    ASSERT_TRUE(once);
    fresh.push_back(answer_of(*once, common::make_get_record_request(95, n)));
    ASSERT_EQ(fresh.back()[0], 0) << n;
    ASSERT_EQ(common::decode_callbook_record(fresh.back().data() + 4).record_number, n);
  }
  // This one engine serves all the rounds below, so whatever position it keeps is put to the test.
  std::unique_ptr<samapi::Engine> engine = samapi::Engine::open(fixture.sam_directory);
  ASSERT_TRUE(engine);
  std::mt19937 random(20261222);
  std::int32_t number = 0;
  for (int round = 0; round < 4000; ++round) {
    // Half of the sixteen values, 8 to 15, step forward by one and wrap at the end, which gives
    // runs of sequential reads. The others jump, step back by three, go near the end, repeat, or
    // put another request in between while number stays as it was.
    const unsigned move = random() % 16;
    if (move == 0) number = static_cast<std::int32_t>(random() % COUNT);
    else if (move == 1) number = number > 3 ? number - 3 : 0;
    else if (move == 2) number = COUNT - 1 - static_cast<std::int32_t>(random() % 3);
    else if (move == 3) answer_of(*engine, common::make_get_name_entry_request(1 + number));
    else if (move == 4) answer_of(*engine, common::make_find_name_request(126, "LAST1", ""));
    else if (move == 5) EXPECT_EQ(answer_of(*engine, common::make_get_record_request(95, COUNT))[0], 2);
    else if (move == 6) EXPECT_EQ(answer_of(*engine, common::make_get_record_request(95, -1))[0], 2);
    else if (move != 7) number = (number + 1) % COUNT;  // 7 repeats the record just read
    // Stops at the first difference, because later rounds would only repeat it; the round and
    // record in the message locate it in the seeded sequence.
    ASSERT_EQ(answer_of(*engine, common::make_get_record_request(95, number)), fresh[number])
        << "round " << round << ", record " << number;
  }
}

// By name the order is SMITH ZED, SMITH JR JOHN, SMITH SR ANN, SMITHE JOHN. The first entry after
// SMITH/JOHN is SMITH ZED, which does not match, so the search has to go on through the suffixed
// names. SMITHE must not match, since no blank follows the key.
TEST(EngineNameSearch, FullNameIsFoundUnderALaterSuffixedLastName) {
  unsetenv("SAMAPI");
  test_support::ScratchDir scratch;
  test_support::make_fixture_callbook(
      scratch, "sam",
      {station("K1A", "SMITH", "ZED", "", "02134"), station("K1B", "SMITH JR", "JOHN", "", "02134"),
       station("K1C", "SMITH SR", "ANN", "", "02134"), station("K1D", "SMITHE", "JOHN", "", "02134")});
  ASSERT_TRUE(samapi::samapi_present());
  Answer answer = ask(common::make_find_name_request(124, "SMITH", "JOHN"));
  EXPECT_EQ(answer.status, 0);
  EXPECT_STREQ(answer.record.callsign, "K1B");
  // ANN under SMITH SR is not ANNE, so the search ends without a match and falls back to the
  // nearest entry.
  Answer nearest = ask(common::make_find_name_request(124, "SMITH", "ANNE"));
  EXPECT_EQ(nearest.status, 1);
  EXPECT_STREQ(nearest.record.callsign, "K1A");  // first entry after SMITH/ANNE
}

// The third station is written in lower case, so callsigns must be normalised before they are
// compared. Otherwise the count would be 3 and the old name might be found.
TEST(EngineWriter, ALaterEntryReplacesAnEarlierOneOfTheSameCallsign) {
  unsetenv("SAMAPI");
  test_support::ScratchDir scratch;
  test_support::make_fixture_callbook(
      scratch, "sam",
      {station("K1A", "OLD", "NAME", "", "02134"), station("K1B", "OTHER", "ONE", "", "02134"),
       station("k1a", "New", "Name", "", "02134")});
  ASSERT_TRUE(samapi::samapi_present());
  std::uint8_t reply[8];
  samapi::samapi_call(common::make_record_count_request(), reply, sizeof reply);
  EXPECT_EQ(common::load_i32(reply + 4), 2);
  EXPECT_STREQ(ask(common::make_find_call_request("K1A")).record.last_name, "NEW");
}

// A name search normally gives the nearest entry on a miss, but here there is none, so status 1
// comes with zeros. Requests by number or position have no valid value in an empty table and get
// 2.
TEST(EngineWriter, AnEmptyCallbookAnswersNameFindsWithAZeroedEntry) {
  unsetenv("SAMAPI");
  test_support::ScratchDir scratch;
  test_support::make_fixture_callbook(scratch, "sam", {});
  ASSERT_TRUE(samapi::samapi_present());
  Answer answer = ask(common::make_find_name_request(126, "SMITH", ""));
  EXPECT_EQ(answer.status, 1);
  EXPECT_TRUE(all_zero(answer.bytes + 1, sizeof answer.bytes - 1));
  EXPECT_EQ(ask(common::make_get_name_entry_request(1)).status, 2);
  EXPECT_EQ(ask(common::make_get_record_request(124, 0)).status, 2);
}

// The writer records the ends of the two numbered tables beside the record count, so
// that an open need not look them up; a release without them (written before they were
// kept) is checked against its tables, and one whose ends disagree with its count is
// refused either way.
TEST(EngineOpen, ChecksTheRecordCountAgainstTheRecordedEndsOrTheTables) {
  // The change is SQL run on a finished release before it is opened, and opens says whether the
  // engine should then accept it.
  struct Case {
    const char* change;
    bool opens;
  };
  // The fixture has records 0 to 4 and name positions 1 to 5. With the recorded ends gone,
  // deleting record 4 leaves a highest number of 3, which contradicts the count of 5. Deleting
  // name position 1 leaves the highest at 5, so that release still opens: the ends are compared,
  // not the rows between them. A recorded end of 7 or 1, or a count that is not a number, is
  // refused.
  const Case cases[] = {
      {"", true},
      {"DELETE FROM meta WHERE key IN ('last_record_number', 'last_name_position')", true},
      {"DELETE FROM meta WHERE key IN ('last_record_number', 'last_name_position');"
       "DELETE FROM records WHERE number = (SELECT max(number) FROM records)",
       false},
      {"DELETE FROM meta WHERE key = 'last_name_position'; DELETE FROM names WHERE position = 1", true},
      {"UPDATE meta SET value = '7' WHERE key = 'last_record_number'", false},
      {"UPDATE meta SET value = '1' WHERE key = 'last_name_position'", false},
      {"UPDATE meta SET value = 'many' WHERE key = 'record_count'", false},
  };
  for (const Case& c : cases) {
    test_support::ScratchDir scratch;
    const test_support::FixtureCallbook fixture = test_support::make_fixture_callbook(scratch, "sam", small_callbook());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((fixture.sam_directory + "/callbook.sqlite").c_str(), &raw), SQLITE_OK);
    // Takes over the raw handle, so it is closed even when the assertion below leaves the test
    // early.
    samapi::Database database(raw);
    ASSERT_EQ(sqlite3_exec(raw, c.change, nullptr, nullptr, nullptr), SQLITE_OK) << c.change;
    // Closed before the engine opens the file, so the engine meets the changed release with no
    // other connection on it.
    database.reset();
    std::unique_ptr<samapi::Engine> engine = samapi::Engine::open(fixture.sam_directory);
    EXPECT_EQ(engine != nullptr, c.opens) << c.change;
    // A refused release has no engine to ask, so the count is checked only for those that open.
    if (!engine) continue;
    std::uint8_t reply[8] = {};
    // Eight bytes are enough here, as a count request carries no callsign, while the same length
    // is refused for a callsign search.
    engine->answer(common::make_record_count_request().bytes.data(), 8, reply, sizeof reply);
    EXPECT_EQ(common::load_i32(reply + 4), static_cast<std::int32_t>(small_callbook().size())) << c.change;
  }
}

}  // namespace
