// The request parsing the daemon owns: query strings with "&" or ";", escapes and
// UTF-8, callsigns as clients write them, the search patterns' wildcards; and the
// session keys and rate buckets, whose time is given.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lookupd/query_string.h"
#include "lookupd/rate_limit.h"
#include "lookupd/session_keys.h"
#include "lookupd/station_view.h"
#include "samapi/engine/wildcard.h"

namespace {

TEST(QueryString, SplitsAtAmpersandsAndSemicolonsAndDecodes) {
  const std::optional<lookupd::QueryParameters> p =
      lookupd::QueryParameters::parse("username=K1ABC;password=a%26b+c&agent=x;;flag;Callsign=w1aw;callsign=later");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->get("username"), "K1ABC");
  EXPECT_EQ(p->get("password"), "a&b c");
  EXPECT_EQ(p->get("flag"), "");
  EXPECT_EQ(p->get("CALLSIGN"), "w1aw");  // names without regard to case, the first given
  EXPECT_EQ(p->get("missing"), std::nullopt);
  EXPECT_EQ(p->pairs().size(), 6u);
}

TEST(QueryString, RefusesBrokenEscapesAndBytesThatAreNotUtf8) {
  struct Case {
    const char* text;
    bool taken;
  };
  const Case cases[] = {
      {"", true},          {"a=%41", true},        {"a=%4", false},           {"a=%", false},
      {"a=%zz", false},    {"a=%C3%A9", true},     {"a=%C3", false},          {"a=%FF", false},
      {"a=%C0%AF", false}, {"a=%ED%A0%80", false}, {"a=%F4%90%80%80", false}, {"a=%F0%9F%93%BB", true},
      {"%E2%82=1", false}, {"a=b%00c", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lookupd::QueryParameters::parse(c.text).has_value(), c.taken);
  }
}

TEST(RequestedCallsign, TakesCallsignsAsLoggersSendThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"w1aw", "W1AW"},   {"VE3/W1AW", "W1AW"},
      {"W1AW/P", "W1AW"}, {"K1ABC/VE3", "K1ABC"},
      {"AB", ""},         {"W1AWXYZ", ""},
      {"W1A W", ""},      {"K1ABC'--", ""},
      {"<x>", ""},        {"", ""},
      {"//", ""},         {"A/B/C/D/E/F/G/H/I/J", ""},
  };
  for (const auto& [text, callsign] : cases) EXPECT_EQ(lookupd::requested_callsign(text), callsign) << text;
}

TEST(Wildcard, MatchesRunsAndSingleCharacters) {
  struct Case {
    const char *pattern, *text;
    bool matches;
  };
  const Case cases[] = {
      {"W1A*", "W1AW", true},     {"W1A*", "W1A", true},
      {"W1A*", "W1BW", false},    {"W1??", "W1AW", true},
      {"W1??", "W1AXE", false},   {"*SMITH", "SMITH", true},
      {"J*N", "JOHN", true},      {"J*N", "JOHNS", false},
      {"**A", "A", true},         {"", "", true},
      {"", "A", false},           {"A*B*C", "AXXBYYC", true},
      {"A*B*C", "AXXBYY", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(samapi::wildcard_match(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
  EXPECT_EQ(samapi::fixed_prefix("W1A*B?"), "W1A");
  EXPECT_EQ(samapi::fixed_prefix("?W"), "");
  // Many stars against a long text that fails at its end still ends at once.
  EXPECT_FALSE(samapi::wildcard_match("*A*A*A*A*A*A*A*A*B", std::string(5000, 'A')));
}

}  // namespace

namespace {

TEST(SessionKeys, AreRandomAndExpireAfterTheirLifetime) {
  lookupd::SessionKeys keys(std::chrono::seconds(60), {});
  const auto start = lookupd::SessionKeys::Clock::now();
  const std::string a = keys.issue("10.0.0.1", "K1ABC", start), b = keys.issue("10.0.0.1", "K1ABC", start);
  ASSERT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_TRUE(keys.valid(a, start + std::chrono::seconds(59)));
  EXPECT_FALSE(keys.valid(a, start + std::chrono::seconds(60)));
  EXPECT_FALSE(keys.valid("0123456789abcdef0123456789abcdef", start));
  EXPECT_TRUE(keys.password_accepted("anything"));
  lookupd::SessionKeys listed(std::chrono::seconds(60), {"one", "two"});
  EXPECT_TRUE(listed.password_accepted("two"));
  EXPECT_FALSE(listed.password_accepted("tw"));
  EXPECT_FALSE(listed.password_accepted(""));
}

// 12,000 logins in one go, as one runaway program gives them, against the keys of
// two loggers of this machine and one of another host.
TEST(SessionKeys, AFloodOfLoginsLogsOutOnlyItsOwnClient) {
  struct Flood {
    const char* name;
    std::function<std::pair<std::string, std::string>(int)> login;  // address and user of login i
  };
  const std::vector<Flood> floods = {
      {"one client of another host",
       [](int) {
         return std::pair<std::string, std::string>{"10.0.0.9", "FLOOD"};
       }},
      {"a program of this machine",
       [](int) {
         return std::pair<std::string, std::string>{"127.0.0.1", "FLOOD"};
       }},
      {"one host under ever new names",
       [](int i) {
         return std::pair<std::string, std::string>{"10.0.0.9", "U" + std::to_string(i)};
       }},
      {"48 hosts under ever new names",
       [](int i) {
         return std::pair<std::string, std::string>{"10.1.0." + std::to_string(i % 48), "U" + std::to_string(i)};
       }},
  };
  const auto start = lookupd::SessionKeys::Clock::now();
  for (const Flood& flood : floods) {
    lookupd::SessionKeys keys(std::chrono::seconds(3600), {});
    const std::string logger = keys.issue("127.0.0.1", "K1ABC", start), other = keys.issue("127.0.0.1", "W1AW", start),
                      remote = keys.issue("10.0.0.2", "K1ABC", start);
    std::string last;
    for (int i = 0; i < 12000; ++i) {
      const auto [address, user] = flood.login(i);
      last = keys.issue(address, user, start);
    }
    for (const std::string& key : {logger, other, remote, last}) EXPECT_TRUE(keys.valid(key, start)) << flood.name;
  }
}

TEST(SessionKeys, AClientsOwnOldestKeysGoFirst) {
  lookupd::SessionKeys keys(std::chrono::seconds(3600), {});
  const auto start = lookupd::SessionKeys::Clock::now();
  std::vector<std::string> issued;
  for (int i = 0; i < 17; ++i) issued.push_back(keys.issue("10.0.0.1", "K1ABC", start));
  EXPECT_FALSE(keys.valid(issued[0], start));
  for (int i = 1; i < 17; ++i) EXPECT_TRUE(keys.valid(issued[static_cast<std::size_t>(i)], start)) << i;
}

TEST(RateLimit, PassesABurstOfTheRateAndRefillsWithTime) {
  lookupd::RateLimit rate(3, false);
  const auto start = lookupd::RateLimit::Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rate.take("10.0.0.1", start)) << i;
  EXPECT_FALSE(rate.take("10.0.0.1", start));
  EXPECT_TRUE(rate.take("10.0.0.2", start));  // each address has its own
  EXPECT_TRUE(rate.take("10.0.0.1", start + std::chrono::milliseconds(400)));
  EXPECT_FALSE(rate.take("10.0.0.1", start + std::chrono::milliseconds(400)));
}

TEST(RateLimit, SparesThisMachineUnlessLoopbackIsLimited) {
  const auto start = lookupd::RateLimit::Clock::now();
  lookupd::RateLimit spared(1, false), limited(1, true);
  for (const char* address : {"127.0.0.1", "127.0.1.80", "::1", "::ffff:127.0.0.1"}) {
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(spared.take(address, start)) << address;
    EXPECT_TRUE(limited.take(address, start)) << address;
    EXPECT_FALSE(limited.take(address, start)) << address;
  }
  for (const char* address : {"10.0.0.1", "128.0.0.1", "::2", "::ffff:10.0.0.1", "2001:db8::127.0.0.1"}) {
    EXPECT_TRUE(spared.take(address, start)) << address;
    EXPECT_FALSE(spared.take(address, start)) << address;
  }
}

}  // namespace
