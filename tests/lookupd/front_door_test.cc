// The HTTP side's own decisions, apart from the sockets: which connection gives way
// when slow clients crowd in, when a waiting one is cut off, which length headers
// a request may carry, and which targets are refused before the library splits them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "lookupd/connection_gate.h"
#include "lookupd/message_framing.h"

namespace {

using lookupd::ConnectionGate;
using std::chrono::seconds;

struct GateFixture : ::testing::Test {
  std::vector<int> shut;
  ConnectionGate::Clock::time_point start{};
  ConnectionGate gate{4, 3, seconds(10), [this](int fd) { shut.push_back(fd); }};
  ConnectionGate::Clock::time_point at(int s) { return start + seconds(s); }
};

TEST_F(GateFixture, AnAddressPastItsShareOrTheGreediestGivesWayItsOldestFirst) {
  ASSERT_TRUE(gate.admit(10, "slow", at(0)));
  ASSERT_TRUE(gate.admit(11, "slow", at(1)));
  ASSERT_TRUE(gate.admit(12, "slow", at(2)));
  EXPECT_TRUE(gate.admit(13, "slow", at(3)));  // its share is three: its own oldest goes
  EXPECT_EQ(shut, std::vector<int>{10});
  ASSERT_TRUE(gate.admit(20, "other", at(4)));
  EXPECT_TRUE(gate.admit(30, "quick", at(5)));  // all four taken: slow holds the most
  EXPECT_EQ(shut, (std::vector<int>{10, 11}));
}

TEST_F(GateFixture, AnsweredConnectionsAreNotShutAndANewcomerWaitsForRoom) {
  for (int fd = 10; fd < 14; ++fd) {
    ASSERT_TRUE(gate.admit(fd, "a" + std::to_string(fd), at(0)));
    gate.request_complete(fd);
  }
  EXPECT_FALSE(gate.admit(20, "quick", at(1)));
  gate.closed(10);
  EXPECT_TRUE(gate.admit(20, "quick", at(1)));
  EXPECT_TRUE(shut.empty());
}

TEST_F(GateFixture, AWaitingConnectionIsCutOffAtItsTimeFromOpeningOrLastAnswer) {
  ASSERT_TRUE(gate.admit(10, "a", at(0)));
  ASSERT_TRUE(gate.admit(11, "b", at(0)));
  gate.request_complete(11);
  gate.answer_sent(11, at(8));  // kept alive: its time starts again
  EXPECT_EQ(gate.shut_overdue(at(9)), at(10));
  EXPECT_EQ(gate.shut_overdue(at(10)), at(18));
  EXPECT_EQ(shut, std::vector<int>{10});
  gate.request_complete(11);  // answering, so not cut off
  gate.shut_overdue(at(30));
  EXPECT_EQ(shut, std::vector<int>{10});
}

TEST(MessageFraming, RefusesWhatLeavesTheBodysLengthUnsure) {
  const struct {
    lookupd::HeaderFields fields;
    int status;  // 0: taken
  } cases[] = {
      {{{"Host", "x"}}, 0},
      {{{"Content-Length", "5"}, {"content-length", "5"}}, 0},
      {{{"Content-Length", "5, 5"}}, 0},
      {{{"Transfer-Encoding", "Chunked"}}, 0},
      {{{"Content-Length", "5"}, {"Content-Length", "6"}}, 400},
      {{{"Content-Length", "5, 6"}}, 400},
      {{{"Content-Length", "-1"}}, 400},
      {{{"Content-Length", ""}}, 400},
      {{{"Content-Length", "5"}, {"Transfer-Encoding", "chunked"}}, 400},
      {{{"Transfer-Encoding", "chunked, gzip"}}, 400},
      {{{"Transfer-Encoding", ""}}, 400},
      {{{"Transfer-Encoding", "gzip"}, {"Transfer-Encoding", "chunked"}}, 501},
  };
  for (const auto& c : cases) {
    const auto refusal = lookupd::framing_refusal(c.fields);
    EXPECT_EQ(refusal ? refusal->status : 0, c.status) << c.fields.front().first << ": " << c.fields.front().second;
  }
}

TEST(MessageFraming, RefusesATargetTooLongOrOfTooManyParameters) {
  const auto separated = [](std::size_t parameters, char separator) {
    return "/xml.php?" + std::string(parameters - 1, separator);
  };
  const struct {
    std::string target;
    bool refused;
  } cases[] = {
      {"/W1AW/json", false},
      {"/W1AW/json&" + std::string(600, '&'), false},  // no query: the library splits nothing
      {separated(512, '&'), false},
      {separated(513, '&'), true},
      {separated(600, ';'), false},  // the library splits at "&" only
      {"/" + std::string(999, 'a'), false},
      {"/" + std::string(1000, 'a'), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lookupd::target_refusal(c.target, 1000).has_value(), c.refused)
        << c.target.substr(0, 20) << "… of " << c.target.size();
  EXPECT_EQ(*lookupd::target_refusal(separated(513, '&'), 1000), "request target has more than 512 parameters\n");
}

}  // namespace
