// The refresh settings file: defaults, values read in the suite's one settings grammar,
// the errors a sysop sees for a line it cannot use, and what a file written for earlier
// versions, which took values as written, is told.
#include "samapi/refresh/refresh_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

using samapi::refresh::RefreshSettings;

TEST(RefreshSettings, ReadsValuesInTheOneGrammarOverTheDefaults) {
  test_support::ScratchDir dir;
  dir.write("refresh.conf",
            "# comment\n\n  LIVE='/srv/sam dir'\r\nISED_URL=\nULS_WEEKLY_URL=https://h/$(x)\\q.zip\n"
            "ID=99\nMIN_KEPT_PERCENT=0\n");
  RefreshSettings settings;
  std::string error;
  ASSERT_TRUE(samapi::refresh::read_refresh_settings(dir.at("refresh.conf"), true, settings, error)) << error;
  EXPECT_EQ(settings.live, "/srv/sam dir");
  EXPECT_EQ(settings.ised_url, "");
  EXPECT_EQ(settings.uls_weekly_url, "https://h/$(x)\\q.zip");
  EXPECT_EQ(settings.id, 99);
  EXPECT_EQ(settings.min_kept_percent, 0);
  EXPECT_EQ(settings.cache, "/var/cache/brevix");
  EXPECT_EQ(settings.max_rejected_percent, 1);
  EXPECT_EQ(settings.uls_daily_url, "https://data.fcc.gov/download/pub/uls/daily/l_am_%a.zip");
}

TEST(RefreshSettings, RefusesLinesItCannotUse) {
  const std::pair<const char*, const char*> cases[] = {
      {"LIVE=/a\nCACHE\n", "line 2 is no NAME=value assignment"},
      {"LIVE = /a\n", "line 1 is no NAME=value assignment"},
      {"export ID=5\n", "line 1: export is no part of refresh.conf: write ID=VALUE alone"},
      {"live=/a\n", "line 1: unknown setting \"live\""},
      {"ID=0\n", "ID must be a multiplex id from 1 to 254"},
      {"ID=255\n", "ID must be a multiplex id from 1 to 254"},
      {"MAX_REJECTED_PERCENT=-1\n", "MAX_REJECTED_PERCENT must be a whole number from 0 to 100"},
      {"LIVE=\n", "LIVE needs a value"},
      {"MAX_REFRESH_AGE_DAYS=0\n", "MAX_REFRESH_AGE_DAYS must be a whole number from 1 to 36500"},
      {"LIVE=/a\nID=5\n\n LIVE=/b\n", "line 4: LIVE is set again (first on line 1)"},
  };
  for (const auto& [text, message] : cases) {
    test_support::ScratchDir dir;
    dir.write("refresh.conf", text);
    RefreshSettings settings;
    std::string error;
    EXPECT_FALSE(samapi::refresh::read_refresh_settings(dir.at("refresh.conf"), true, settings, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

// A file written for earlier versions: what they read as written, the one grammar reads
// otherwise or not at all, and every such line is named.
TEST(RefreshSettings, AFileOfEarlierVersionsIsToldEveryLineThatChangedMeaning) {
  test_support::ScratchDir dir;
  dir.write("refresh.conf",
            "LIVE=/srv/sam\n"
            "USER_AGENT=\"K1ABC mirror\"\n"
            "ULS_WEEKLY_URL=https://mirror/l_amat.zip  # our club's mirror\n"
            "TIMEOUT_SECONDS = 90\n"
            "ISED_URL='https://x/y.zip' # both\n");
  const std::string path = dir.at("refresh.conf");
  RefreshSettings settings;
  std::vector<std::string> problems, changes;
  EXPECT_FALSE(samapi::refresh::read_refresh_settings(path, true, settings, problems, changes));
  EXPECT_EQ(problems, std::vector<std::string>({path + " line 4 is no NAME=value assignment"}));
  EXPECT_EQ(changes,
            std::vector<std::string>(
                {path + " line 2: USER_AGENT is read as \"K1ABC mirror\"; earlier versions kept its quotes as part "
                        "of the value",
                 path + " line 3: ULS_WEEKLY_URL is read as \"https://mirror/l_amat.zip\"; earlier versions kept "
                        "its comment as part of the value",
                 path + " line 5: ISED_URL is read as \"https://x/y.zip\"; earlier versions kept its quotes and "
                        "the comment after it as part of the value"}));
  EXPECT_EQ(settings.user_agent, "K1ABC mirror");
  EXPECT_EQ(settings.uls_weekly_url, "https://mirror/l_amat.zip");
  EXPECT_EQ(settings.timeout_seconds, 60);
}

TEST(RefreshSettings, AMissingDefaultFileLeavesTheDefaultsAndAMissingGivenFileIsAnError) {
  test_support::ScratchDir dir;
  RefreshSettings settings;
  std::string error;
  EXPECT_TRUE(samapi::refresh::read_refresh_settings(dir.at("absent.conf"), false, settings, error));
  EXPECT_EQ(settings.live, "/var/lib/brevix/sam");
  EXPECT_FALSE(samapi::refresh::read_refresh_settings(dir.at("absent.conf"), true, settings, error));
}

// The shipped file shows every default as a commented line; with those lines taken in,
// the settings must be exactly the built-in defaults, or the sysop is told a wrong one.
TEST(RefreshSettings, TheShippedFileShowsTheBuiltInDefaults) {
  const std::filesystem::path shipped = std::filesystem::path(SUITE_SOURCE_DIR) / "samapi/refresh/etc/refresh.conf";
  std::ifstream in(shipped);
  ASSERT_TRUE(in) << shipped;
  std::string uncommented, line;
  int keys = 0;
  while (std::getline(in, line)) {
    if (std::regex_search(line, std::regex("^#[A-Z_]+="))) {
      line.erase(0, 1);
      ++keys;
    }
    uncommented += line + "\n";
  }
  ASSERT_GT(keys, 0);
  test_support::ScratchDir dir;
  dir.write("refresh.conf", uncommented);
  RefreshSettings settings;
  settings.live = settings.cache = settings.ca_file = settings.user_agent = "changed";
  settings.id = 1;
  settings.min_kept_percent = settings.max_rejected_percent = settings.timeout_seconds = settings.retry_seconds =
      settings.max_refresh_age_days = settings.download_deadline_seconds = settings.max_download_mib = 7;
  settings.uls_weekly_url = settings.uls_daily_url = settings.ised_url = "changed";
  std::string error;
  ASSERT_TRUE(samapi::refresh::read_refresh_settings(dir.at("refresh.conf"), true, settings, error)) << error;
  EXPECT_TRUE(settings == RefreshSettings{});
}

}  // namespace
