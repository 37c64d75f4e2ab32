// The index korvel builds is the one the lookup server's zip browse reads: accepted
// and listed page by page for the release it was built from, refused for another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/zip_browse.h"
#include "tests/server_dialogue/dialogue_fixture.h"
#include "tests/support/run_program.h"

namespace {

class KorvelBrowse : public dialogue_fixtures::DialogueTest {
 protected:
  void build_index() {
    test_support::ProgramRun run;
    run.argv = {test_support::built_program("korvel"), scratch.at("sam")};
    run.working_directory = scratch.at("sam");
    run.environment = {{"SAMAPI_REGISTRY", scratch.at("samapi-registry.conf")}, {"SAMAPI", std::nullopt}};
    ASSERT_EQ(test_support::run_program(run).exit_code, 0);
  }
};

TEST_F(KorvelBrowse, BuiltIndexListsAZipCodeInPagesAndAStaleOneIsRefused) {
  std::vector<samapi::StationEntry> stations;
  for (const char* callsign : {"K1AAA", "K1BBB", "K1CCC", "K1DDD", "K1EEE", "K1FFF", "K1GGG"}) {
    stations.push_back(dialogue_fixtures::station(callsign, "SMITH", callsign + 2));
    stations.back().zip_text = "02134";
  }
  stations.push_back(dialogue_fixtures::station("W9ZZZ", "JONES", "ANN"));
  stations.back().zip_text = "60606";
  load_callbook(stations);
  build_index();

  // The page size is 5: five stations, then the remaining two.
  const auto first =
      run([](server::RunContext& context) { EXPECT_EQ(server::list_zip_page(context.release_stamp, 2134, 0), 5); });
  for (const char* callsign : {"K1AAA", "K1BBB", "K1CCC", "K1DDD", "K1EEE"}) {
    EXPECT_NE(first.output.find(callsign), std::string::npos) << callsign;
  }
  EXPECT_EQ(first.output.find("K1FFF"), std::string::npos);
  const auto second =
      run([](server::RunContext& context) { EXPECT_EQ(server::list_zip_page(context.release_stamp, 2134, 5), 0); });
  EXPECT_NE(second.output.find("K1GGG"), std::string::npos);
  EXPECT_EQ(second.output.find("W9ZZZ"), std::string::npos);
  const auto last_group =
      run([](server::RunContext& context) { server::list_zip_page(context.release_stamp, 60606, 0); });
  EXPECT_NE(last_group.output.find("W9ZZZ"), std::string::npos);

  // A new SAM release without a rebuilt index.
  scratch.write("sam/samdb1.dat", "TEST 2027-01-10\r\n");
  const auto stale = run([](server::RunContext& context) { server::list_zip_page(context.release_stamp, 2134, 0); });
  EXPECT_EQ(stale.output.find("K1AAA"), std::string::npos);
  EXPECT_NE(stale.output.find("[B24]"), std::string::npos) << stale.output;
}

}  // namespace
