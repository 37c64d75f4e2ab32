// The configuration files the package ships, read by their own readers exactly as
// shipped: every value reaches the field it is meant for, and no long line spills a
// piece of itself into the next value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "common/config_text.h"
#include "samapi/refresh/refresh_settings.h"
#include "server/message_catalogue.h"
#include "server/program_config.h"
#include "server/server_config.h"
#include "tests/support/scratch_dir.h"
#include "tools/pg-entry/pg_settings.h"

namespace {

const std::filesystem::path SHIPPED = std::filesystem::path(SOURCE_DIR) / "tools" / "pg-entry" / "etc";

TEST(ShippedConfiguration, BrevixCfgGivesEachValueItsField) {
  test_support::ScratchDir scratch;
  std::filesystem::copy_file(SHIPPED / "BREVIX.CFG", scratch.at("BREVIX.CFG"));
  const std::string program = scratch.at("brevix");
  server::load_program_config(program.c_str());
  const server::ServerConfig& config = server::server_config();
  EXPECT_STREQ(config.bbs_init_path, "/var/lib/brevix/bbs/INIT.SRV");
  EXPECT_STREQ(config.state_path_prefix, "/var/lib/brevix/state/");
  EXPECT_STREQ(config.sam_directory, "/var/lib/brevix/sam");
  EXPECT_EQ(config.zip_page_size, 10);

  const struct {
    std::int8_t language;
    const char* file;
  } languages[] = {{0, "/usr/share/brevix/messages/ENGLISH.TXT"}, {1, "/usr/share/brevix/messages/FRENCH.TXT"}};
  for (const auto& l : languages) {
    server::server_config().language = l.language;
    char name[80] = {};
    EXPECT_EQ(server::choose_message_file(name), 1) << static_cast<int>(l.language);
    common::trim_config_line(name, name);
    EXPECT_STREQ(name, l.file);
  }
}

TEST(ShippedConfiguration, PgEntrySettingsReadWithoutComplaint) {
  pg_entry::PgSettings settings;
  settings.fbb_conf = settings.system_directory = settings.brevix = settings.tavold = "";
  EXPECT_EQ(pg_entry::read_pg_settings((SHIPPED / "pg-entry.conf").string(), settings), 1);
  EXPECT_EQ(settings.fbb_conf, "/etc/ax25/fbb/fbb.conf");
  EXPECT_EQ(settings.system_directory, "/var/lib/brevix/bbs/");
  EXPECT_EQ(settings.brevix, "/usr/lib/brevix/pg/brevix");
  EXPECT_EQ(settings.tavold, "/usr/bin/tavold");
  EXPECT_TRUE(settings.exported.empty());
}

// systemd stops a oneshot service at its TimeoutStartSec. The refresh's unit must let
// two files run to their full download deadline, the rest of a run beside them, and
// still end before the timer's next daily start.
TEST(ShippedConfiguration, RefreshUnitOutlastsTwoDownloadDeadlinesWithinADay) {
  std::ifstream unit(std::filesystem::path(SOURCE_DIR) / "samapi/refresh/systemd/brevix-refresh.service.in");
  ASSERT_TRUE(unit);
  std::string line;
  std::smatch match;
  long seconds = -1;
  while (std::getline(unit, line)) {
    if (!std::regex_match(line, match, std::regex("TimeoutStartSec=([0-9]+)(h|min|s|)"))) continue;
    seconds = std::stol(match[1]) * (match[2] == "h" ? 3600 : match[2] == "min" ? 60 : 1);
  }
  ASSERT_GT(seconds, 0) << "no TimeoutStartSec= in whole hours, minutes or seconds";
  EXPECT_GT(seconds, 2L * samapi::refresh::RefreshSettings{}.download_deadline_seconds);
  EXPECT_LT(seconds, 24L * 3600);
}

}  // namespace
