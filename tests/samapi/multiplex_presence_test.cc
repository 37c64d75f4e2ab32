// The presence test and the multiplex id: when a callbook answers, and under which id.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/le_bytes.h"
#include "samapi/engine/registry.h"
#include "samapi/multiplex/multiplex.h"
#include "samapi/multiplex/samapi_client.h"
#include "tests/samapi/station_fixtures.h"
#include "tests/support/fixture_callbook.h"

namespace {

TEST(MultiplexId, SamapiVariableChoosesTheIdWithinOneTo254) {
  struct Case {
    const char* value;
    std::uint16_t id;
  } cases[] = {{"0", 0x99}, {"1", 1}, {"254", 254}, {"255", 0x99}, {"abc", 0x99}, {" 77", 77}, {"-3", 0x99}};
  for (const Case& c : cases) {
    setenv("SAMAPI", c.value, 1);
    EXPECT_EQ(samapi::samapi_multiplex_id(), c.id) << c.value;
  }
  unsetenv("SAMAPI");
  EXPECT_EQ(samapi::samapi_multiplex_id(), 0x99);
}

TEST(MultiplexPresence, OnlyARegisteredCallbookThatOpensIsPresent) {
  unsetenv("SAMAPI");
  test_support::ScratchDir scratch;
  test_support::FixtureCallbook fixture =
      test_support::make_fixture_callbook(scratch, "sam", samapi_tests::small_callbook(), "TEST 2026-12-20\r\n", 12);
  EXPECT_TRUE(samapi::multiplex_presence(12));
  EXPECT_FALSE(samapi::multiplex_presence(13));
  EXPECT_FALSE(samapi::samapi_present());

  setenv("SAMAPI", "12", 1);
  EXPECT_TRUE(samapi::samapi_present());
  unsetenv("SAMAPI");

  std::uint8_t reply[8] = {};
  samapi::multiplex_request(13, common::make_version_request().bytes.data(), common::SAMAPI_REQUEST_SIZE, reply,
                            sizeof reply);
  EXPECT_EQ(reply[0], 255);
}

// The id is found for the presence test, and the requests after it go to that id
// whatever $SAMAPI says by then, until the next presence test.
TEST(MultiplexPresence, RequestsGoToTheIdOfTheLatestPresenceTest) {
  test_support::ScratchDir scratch;
  test_support::make_fixture_callbook(scratch, "sam", samapi_tests::small_callbook(), "TEST 2026-12-20\r\n", 31);
  std::uint8_t reply[8] = {};
  setenv("SAMAPI", "31", 1);
  ASSERT_TRUE(samapi::samapi_present());
  unsetenv("SAMAPI");
  EXPECT_EQ(samapi::samapi_call(common::make_record_count_request(), reply, sizeof reply), 0);
  EXPECT_EQ(common::load_i32(reply + 4), 5);

  EXPECT_FALSE(samapi::samapi_present());  // nothing under the default id
  EXPECT_EQ(samapi::samapi_call(common::make_record_count_request(), reply, sizeof reply), 255);
  setenv("SAMAPI", "31", 1);
  EXPECT_EQ(samapi::samapi_call(common::make_record_count_request(), reply, sizeof reply), 255);
  EXPECT_TRUE(samapi::samapi_present());
  EXPECT_EQ(samapi::samapi_call(common::make_record_count_request(), reply, sizeof reply), 0);
  unsetenv("SAMAPI");
}

TEST(MultiplexPresence, AMissingDirectoryOrDamagedDatabaseIsAbsent) {
  unsetenv("SAMAPI");
  test_support::ScratchDir scratch;
  test_support::make_fixture_callbook(scratch, "good", samapi_tests::small_callbook(), "TEST 2026-12-20\r\n", 20);
  test_support::make_fixture_callbook(scratch, "damaged", samapi_tests::small_callbook(), "TEST 2026-12-20\r\n", 21);
  test_support::make_fixture_callbook(scratch, "truncated", samapi_tests::small_callbook(), "TEST 2026-12-20\r\n", 22);
  scratch.write("damaged/callbook.sqlite", std::string(8192, '\x5A'));
  scratch.write("truncated/callbook.sqlite", scratch.read("truncated/callbook.sqlite").substr(0, 100));
  std::map<std::uint16_t, std::string> entries = samapi::read_registry();
  entries[23] = scratch.at("nowhere");
  entries[24] = scratch.path();  // a directory without a callbook
  ASSERT_TRUE(samapi::write_registry(entries));

  EXPECT_TRUE(samapi::multiplex_presence(20));
  for (std::uint16_t id : {21, 22, 23, 24}) EXPECT_FALSE(samapi::multiplex_presence(id)) << id;
}

TEST(Registry, ReadsIdAndDirectoryLinesAndSkipsTheRest) {
  test_support::ScratchDir scratch;
  scratch.write("registry.conf",
                "# comment\n\n153 /srv/sam data\r\n7\t/srv/other  \n999 /too/big\nx1 /bad\n0 /zero\n12\n");
  setenv("SAMAPI_REGISTRY", scratch.at("registry.conf").c_str(), 1);
  std::map<std::uint16_t, std::string> expected = {{7, "/srv/other"}, {153, "/srv/sam data"}};
  EXPECT_EQ(samapi::read_registry(), expected);
  EXPECT_EQ(samapi::registered_directory(153), "/srv/sam data");
  EXPECT_EQ(samapi::registered_directory(8), std::nullopt);

  expected[9] = "/srv/ninth";
  ASSERT_TRUE(samapi::write_registry(expected));
  EXPECT_EQ(samapi::read_registry(), expected);
  EXPECT_FALSE(samapi::write_registry({{1, "/bad\nline"}}));

  setenv("SAMAPI_REGISTRY", scratch.at("absent.conf").c_str(), 1);
  EXPECT_TRUE(samapi::read_registry().empty());
}

}  // namespace
