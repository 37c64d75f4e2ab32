// An index written by tavold must lead brevix's home-BBS search to a record of every
// callsign the white pages hold: duplicates, callsigns that are prefixes of others,
// and files of every size around the ends of the binary search.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/white_pages_format.h"
#include "server/home_bbs.h"
#include "tests/wpindex/white_pages_fixture.h"

namespace wpindex_test {
namespace {

// The callsigns of one data file, in record order.
std::vector<std::string> white_pages_callsigns(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::string first = "VAKNW";
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<std::string> callsigns;
  while (callsigns.size() < count) {
    const std::size_t pick = random() % 10;
    if (pick == 0 && !callsigns.empty()) {
      callsigns.push_back(callsigns[random() % callsigns.size()]);
    } else if (pick == 1 && !callsigns.empty()) {
      // A prefix pair: one callsign a character shorter or longer than one already held.
      std::string other = callsigns[random() % callsigns.size()];
      if (other.size() > 1 && random() % 2 == 0) other.pop_back();
      else if (other.size() < 6) other += letters[random() % letters.size()];
      callsigns.push_back(other);
    } else {
      std::string callsign(1, first[random() % first.size()]);
      const std::size_t length = 1 + random() % 6;
      while (callsign.size() < length) {
        callsign += callsign.size() == 1 || callsign.size() == 2 ? static_cast<char>('0' + random() % 10)
                                                                 : letters[random() % letters.size()];
      }
      callsigns.push_back(callsign);
    }
  }
  return callsigns;
}

TEST(HomeBbsLookup, FindsARecordOfEveryCallsignInTheIndexTavoldWrote) {
  for (std::size_t count : {1U, 2U, 3U, 4U, 7U, 100U, 2049U}) {
    SCOPED_TRACE("records " + std::to_string(count));
    const std::vector<std::string> callsigns = white_pages_callsigns(count, static_cast<std::uint32_t>(count));
    std::map<std::string, std::set<std::int32_t>> records_of;
    std::string data;
    for (std::size_t n = 0; n < callsigns.size(); ++n) {
      std::string record = white_pages_record(callsigns[n]);
      // A home BBS of its own per record, so a record read back names the one found.
      const std::string home = "@R" + std::to_string(n);
      record.replace(common::WHITE_PAGES_HOME_BBS_OFFSET, home.size() + 1, home + '\0');
      data += record;
      records_of[callsigns[n]].insert(static_cast<std::int32_t>(n));
    }
    test_support::ScratchDir scratch;
    scratch.write("wp/TROQ_WP.DAT", data);
    const std::string directory = scratch.at("wp");
    ASSERT_EQ(run_tavold({directory}).exit_code, 1);

    for (const auto& [callsign, numbers] : records_of) {
      const std::int32_t found = server::find_white_pages_record(directory.c_str(), callsign.c_str());
      ASSERT_EQ(numbers.count(found), 1U) << callsign << " led to record " << found;
      common::WhitePagesRecord record;
      ASSERT_EQ(server::read_white_pages_record(record, directory.c_str(), found), 1) << callsign;
      const common::WhitePagesTexts texts = common::decode_white_pages_texts(record);
      EXPECT_EQ(std::string(texts.callsign), callsign);
      EXPECT_EQ(std::string(texts.home_bbs), "@R" + std::to_string(found));
    }
    // Keys one character short of or beyond a held callsign, not held themselves.
    for (const auto& [callsign, numbers] : records_of) {
      for (const std::string& near : {callsign.substr(0, callsign.size() - 1), callsign + "Z", callsign + "0"}) {
        if (near.empty() || records_of.count(near) != 0) continue;
        EXPECT_EQ(server::find_white_pages_record(directory.c_str(), near.c_str()), -1) << near;
      }
    }
  }
}

}  // namespace
}  // namespace wpindex_test
