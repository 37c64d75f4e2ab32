// The route table: each path reaches its format's answer, the QRZ paths all reach
// QRZ's, a malformed request is refused in the shape of the format its path names, and
// a path of no format is 404.
#include <cstdlib>

#include <gtest/gtest.h>

#include "lookupd/router.h"
#include "tests/samapi/station_fixtures.h"
#include "tests/support/fixture_callbook.h"

namespace {

TEST(Router, EachPathReachesItsFormat) {
  unsetenv("SAMAPI");
  test_support::ScratchDir scratch;
  test_support::FixtureCallbook fixture =
      test_support::make_fixture_callbook(scratch, "sam", samapi_tests::small_callbook());
  lookupd::ReleaseHolder releases(2);
  lookupd::SessionKeys sessions(std::chrono::seconds(3600), {"secret"});
  lookupd::Router router(releases, sessions, 100);
  struct Row {
    const char* method;
    const char* target;
    int status;
    const char* type;
  };
  const Row rows[] = {
      {"GET", "/K1AAA/json", 200, lookupd::JSON_TYPE},
      {"GET", "/K1AAA/xml", 200, lookupd::XML_TYPE},
      {"GET", "/api/v1/call/K1AAA", 200, lookupd::JSON_TYPE},
      {"GET", "/api/v1/search?call=K1*", 200, lookupd::JSON_TYPE},
      {"GET", "/xml.php?u=K1AAA&p=guess", 200, lookupd::XML_TYPE},
      {"GET", "/xml/current/?username=K1AAA;password=guess", 200, lookupd::XML_TYPE},
      {"GET", "/xml/current?username=K1AAA;password=guess", 200, lookupd::XML_TYPE},
      {"GET", "/xml/1.34/?username=K1AAA;password=guess", 200, lookupd::XML_TYPE},
      {"POST", "/xml/", 200, lookupd::XML_TYPE},
      {"GET", "/%FF/json", 400, lookupd::JSON_TYPE},
      {"GET", "/%FF/xml", 400, lookupd::XML_TYPE},
      {"GET", "/api/v1/call/%FF", 400, lookupd::JSON_TYPE},
      {"GET", "/api/v1/search?call=%2", 400, lookupd::JSON_TYPE},
      {"GET", "/xml.php?u=%C0", 400, lookupd::XML_TYPE},
      {"GET", "/xml/1.34/?s=%2", 400, lookupd::XML_TYPE},
      {"GET", "/json", 404, lookupd::TEXT_TYPE},
      {"GET", "/xml", 404, lookupd::TEXT_TYPE},
      {"GET", "/api/v1/", 404, lookupd::TEXT_TYPE},
      {"DELETE", "/K1AAA/json", 405, lookupd::TEXT_TYPE},
  };
  for (const Row& row : rows) {
    const lookupd::Answer answer = router.answer({row.method, row.target, "", "127.0.0.1"});
    EXPECT_EQ(answer.status, row.status) << row.method << " " << row.target << ": " << answer.body;
    EXPECT_EQ(answer.content_type, row.type) << row.method << " " << row.target;
  }
}

}  // namespace
