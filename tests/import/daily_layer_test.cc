// A week of dailies applied as layers over the weekly's callbook must answer every
// SAMAPI request byte for byte as the same week applied with the callbook written
// whole, and leave the weekly's callbook file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "common/le_bytes.h"
#include "common/samapi_request.h"
#include "samapi/engine/engine.h"
#include "samapi/engine/station_book.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace import_test {
namespace {

using test_support::ScratchDir;

const char* const DAYS[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

void run_samapi(const std::vector<std::string>& arguments) {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("samapi")};
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  const test_support::ProgramResult result = test_support::run_program(run);
  ASSERT_EQ(result.exit_code, 0) << result.errors;
}

using Reply = std::array<std::uint8_t, common::SAMAPI_RECORD_REPLY_SIZE>;

Reply ask(samapi::Engine& engine, const common::SamapiRequest& request) {
  Reply reply{};
  engine.answer(request.bytes.data(), request.bytes.size(), reply.data(), reply.size());
  return reply;
}

std::string field(const char* text) { return std::string(text); }

// Asks both releases every request there is to ask of them and of the release before
// (callsigns and zip codes that are gone): every record, every name-index position, every callsign,
// each last name alone, with its first name and cut short, every zip code.
void expect_same_answers(const std::string& layered, const std::string& whole, std::set<std::string>& callsigns,
                         std::set<std::string>& zips) {
  std::unique_ptr<samapi::Engine> a = samapi::Engine::open(layered), b = samapi::Engine::open(whole);
  ASSERT_TRUE(a && b);
  const Reply count = ask(*b, common::make_record_count_request());
  ASSERT_EQ(ask(*a, common::make_record_count_request()), count);
  const std::int32_t records = common::load_i32(count.data() + common::REPLY_DATA_OFFSET);
  std::set<std::pair<std::string, std::string>> names;
  for (std::int32_t n = -1; n <= records; ++n) {
    const Reply reply = ask(*b, common::make_get_record_request(common::SELECTOR_BREVIX_RECORD, n));
    ASSERT_EQ(ask(*a, common::make_get_record_request(common::SELECTOR_BREVIX_RECORD, n)), reply) << "record " << n;
    ASSERT_EQ(ask(*a, common::make_get_name_entry_request(n + 1)), ask(*b, common::make_get_name_entry_request(n + 1)))
        << "position " << n + 1;
    if (n < 0 || n == records) continue;
    const common::CallbookRecord r = common::decode_reply_record(reply.data());
    callsigns.insert(field(r.callsign));
    names.insert({field(r.last_name), field(r.first_name)});
    zips.insert(field(r.zip_text));
  }
  for (const std::string& callsign : callsigns)
    ASSERT_EQ(ask(*a, common::make_find_call_request(callsign.c_str())),
              ask(*b, common::make_find_call_request(callsign.c_str())))
        << callsign;
  for (const auto& [last, first] : names) {
    for (const std::string& key : {last, last.substr(0, 2), last + "Q"}) {
      ASSERT_EQ(ask(*a, common::make_find_name_request(common::SELECTOR_LAST_NAME, key.c_str(), "")),
                ask(*b, common::make_find_name_request(common::SELECTOR_LAST_NAME, key.c_str(), "")))
          << key;
      ASSERT_EQ(
          ask(*a, common::make_find_name_request(common::SELECTOR_LAST_AND_FIRST_NAME, key.c_str(), first.c_str())),
          ask(*b, common::make_find_name_request(common::SELECTOR_LAST_AND_FIRST_NAME, key.c_str(), first.c_str())))
          << key << ", " << first;
    }
  }
  for (const std::string& zip : zips)
    ASSERT_EQ(ask(*a, common::make_zip_lookup_request(zip.c_str())),
              ask(*b, common::make_zip_lookup_request(zip.c_str())))
        << zip;
}

std::string encoded(const samapi::BookStation& station) {
  std::uint8_t bytes[common::CALLBOOK_RECORD_SIZE];
  common::encode_callbook_record(station.record, bytes);
  const samapi::StationDetails& d = station.details;
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes) + std::to_string(d.usi) + d.frn +
         d.trustee_callsign + d.previous_callsign + std::to_string(station.grant.year) +
         std::to_string(station.expiry.day);
}

// The searches of the station book (the lookup daemon's) give the same stations.
void expect_same_searches(const std::string& layered, const std::string& whole) {
  std::unique_ptr<samapi::StationBook> a = samapi::StationBook::open(layered), b = samapi::StationBook::open(whole);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->stamp(), b->stamp());
  for (const auto& [callsign, last] : {std::pair{"KA*", ""}, {"W1*", ""}, {"", "SM*"}, {"", "MA*"}, {"", "JOHNSON"}}) {
    samapi::StationQuery query;
    query.callsign = callsign;
    query.last_name = last;
    query.limit = 100000;
    const std::optional<samapi::SearchResult> x = a->search(query), y = b->search(query);
    ASSERT_TRUE(y);
    ASSERT_TRUE(x);
    ASSERT_EQ(x->stations.size(), y->stations.size()) << callsign << last;
    for (std::size_t i = 0; i < x->stations.size(); ++i) {
      ASSERT_EQ(encoded(x->stations[i]), encoded(y->stations[i])) << callsign << last << " #" << i;
      const std::optional<samapi::BookStation> found = a->find(x->stations[i].record.callsign);
      ASSERT_TRUE(found);
      ASSERT_EQ(encoded(*found), encoded(x->stations[i]));
    }
  }
}

ino_t inode_of(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(DailyLayer, AWeekOfDailiesAnswersAsTheCallbookWrittenWhole) {
  ScratchDir scratch;
  std::vector<std::string> generate = {"generate", "--records", "6000",  "--seed", "11",
                                       "--canada", "300",       "--zip", "--daily"};
  for (const char* day : DAYS) generate.push_back(std::string(day) + ":120");
  generate.push_back(scratch.at("gen"));
  run_samapi(generate);
  const std::string layered = scratch.at("layered"), whole = scratch.at("whole");
  run_samapi(
      {"import", "--uls", scratch.at("gen/l_amat.zip"), "--canada", scratch.at("gen/amateur_delim.zip"), layered});
  std::filesystem::copy(layered, whole);
  const ino_t weekly = inode_of(layered + "/callbook.sqlite");
  std::set<std::string> callsigns, zips = {"00000", "99999", "1234"};
  for (const char* day : DAYS) {
    SCOPED_TRACE(day);
    const std::string daily = scratch.at("gen/l_am_" + std::string(day) + ".zip");
    run_samapi({"update", layered, daily});
    run_samapi({"update", "--whole", whole, daily});
    ASSERT_TRUE(std::filesystem::exists(layered + "/callbook-dailies.sqlite"));
    ASSERT_FALSE(std::filesystem::exists(whole + "/callbook-dailies.sqlite"));
    EXPECT_EQ(inode_of(layered + "/callbook.sqlite"), weekly);
    for (const char* file : {"samdb1.dat", "samdbx.dat", "samdbi.dat", "samdbb.dat"})
      EXPECT_EQ(scratch.read("layered/" + std::string(file)), scratch.read("whole/" + std::string(file))) << file;
    expect_same_answers(layered, whole, callsigns, zips);
    expect_same_searches(layered, whole);
  }
}

// A layer answers only over the callbook it was written against: over another release's
// callbook the release is refused whole rather than answered from two releases.
TEST(DailyLayer, ALayerOverAnotherCallbookIsRefused) {
  ScratchDir scratch;
  run_samapi({"generate", "--records", "400", "--seed", "5", "--zip", "--daily", "mon:20", scratch.at("gen")});
  for (const char* release : {"ONE", "TWO"})
    run_samapi({"import", "--uls", scratch.at("gen/l_amat.zip"), "--release", release, scratch.at(release)});
  run_samapi({"update", scratch.at("ONE"), scratch.at("gen/l_am_mon.zip")});
  ASSERT_TRUE(samapi::Engine::open(scratch.at("ONE")));
  std::filesystem::copy_file(scratch.at("ONE/callbook-dailies.sqlite"), scratch.at("TWO/callbook-dailies.sqlite"));
  EXPECT_FALSE(samapi::Engine::open(scratch.at("TWO")));
  EXPECT_FALSE(samapi::StationBook::open(scratch.at("TWO")));
}

}  // namespace
}  // namespace import_test
