// Tests of the PG entry's settings file: the shell assignments a sysop writes, read
// without a shell.
#include "tools/pg-entry/pg_settings.h"

#include <gtest/gtest.h>

#include "common/settings_file.h"
#include "platform/console.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs read_pg_settings on small brevix.conf files and checks the PgSettings it fills. The
// settings object starts out with its defaults and the reader overwrites what it takes, so a
// default that still stands after the call shows that a line was refused or skipped. The result
// tells a file that could not be read, -1, from one that was. Complaints about refused lines go to
// the console, where a ConsoleCapture made before the call collects them.
TEST(PgSettings, AssignmentsQuotesCommentsAndExports) {
  test_support::ScratchDir scratch;
  scratch.write("brevix.conf",
                "# settings\n"
                "FBBCONF=/srv/bbs/conf/fbb.conf\n"
                "SYSDIR='/var/lib/brevix/my bbs/'   # quoted: it holds a blank\n"
                "\n"
                "BREVIX=\"/usr/lib/brevix/pg/brevix\"\n"
                "export SAMAPI_REGISTRY=/srv/samapi.conf SAMAPI=153\n"
                "OTHER=ignored\n");
  pg_entry::PgSettings settings;
  // The result is no count of the names taken: five are taken here, with the two exports, and it
  // is 1, while the files below that set TAVOLD give 0.
  EXPECT_EQ(pg_entry::read_pg_settings(scratch.at("brevix.conf"), settings), 1);
  EXPECT_EQ(settings.fbb_conf, "/srv/bbs/conf/fbb.conf");
  EXPECT_EQ(settings.system_directory, "/var/lib/brevix/my bbs/");
  EXPECT_EQ(settings.brevix, "/usr/lib/brevix/pg/brevix");
  EXPECT_EQ(settings.tavold, "/usr/bin/tavold");  // the default stays
  const std::map<std::string, std::string> exported = {{"SAMAPI", "153"}, {"SAMAPI_REGISTRY", "/srv/samapi.conf"}};
  // Comparing the whole map also shows that names set without export, such as FBBCONF and OTHER,
  // stay out of it.
  EXPECT_EQ(settings.exported, exported);
}

// The two texts that hold a NUL are built with their lengths, 44 and 11, because a std::string
// made from the bare literal would end at the NUL and the case would be lost.
TEST(PgSettings, LinesThatAreNoAssignmentAreReportedAndTheRestTaken) {
  // A NUL byte would cut the value where it is used: BREVIX=/usr/bin/x\0... would start /usr/bin/x.
  const std::string refused[] = {"FBBSYNC /usr/bin/fbbsync\n",
                                 "=value\n",
                                 "9LIVES=1\n",
                                 "SYSDIR='/open\n",
                                 "export\n",
                                 "echo $(id)\n",
                                 std::string("BREVIX=/usr/bin/x\0/usr/lib/brevix/pg/brevix\n", 44),
                                 std::string("\0BREVIX=/x\n", 11)};
  for (const std::string& line : refused) {
    test_support::ScratchDir scratch;
    scratch.write("brevix.conf", line + "TAVOLD=/opt/tavold\n");
    pg_entry::PgSettings settings;
    platform::ConsoleCapture capture;
    EXPECT_EQ(pg_entry::read_pg_settings(scratch.at("brevix.conf"), settings), 0) << line;
    EXPECT_NE(capture.errors().find("line 1 is no NAME=value assignment"), std::string::npos) << line;
    EXPECT_EQ(settings.brevix, "/usr/lib/brevix/pg/brevix") << line;
    EXPECT_EQ(settings.tavold, "/opt/tavold") << line;
  }
}

// A long comment stays a comment to its end, however long; a line past the bound is
// refused whole, and the lines after it are still read.
TEST(PgSettings, LongLinesAreTakenWholeOrRefusedWhole) {
  test_support::ScratchDir scratch;
  // The "#" and 1022 letters make 1023 characters, just what fgets takes into a 1024-byte buffer,
  // so a reader that took each piece for a line would find BREVIX=/x at the start of one. The
  // eight characters of "TAVOLD=/" push the second line past the bound.
  scratch.write("brevix.conf", "#" + std::string(1022, 'c') + "BREVIX=/x\n" + "TAVOLD=/" +
                                   std::string(common::MAX_SETTINGS_LINE, 't') + "\nSYSDIR=/srv/bbs/\n");
  pg_entry::PgSettings settings;
  platform::ConsoleCapture capture;
  EXPECT_EQ(pg_entry::read_pg_settings(scratch.at("brevix.conf"), settings), 0);
  EXPECT_EQ(settings.brevix, "/usr/lib/brevix/pg/brevix");
  EXPECT_EQ(settings.tavold, "/usr/bin/tavold");
  EXPECT_EQ(settings.system_directory, "/srv/bbs/");
  EXPECT_EQ(capture.errors(),
            "brevix PG entry: " + scratch.at("brevix.conf") + " line 2 is longer than 4096 characters; not taken\n");
}

TEST(PgSettings, AMissingFileKeepsTheDefaults) {
  pg_entry::PgSettings settings;
  EXPECT_EQ(pg_entry::read_pg_settings("/nonexistent/brevix.conf", settings), -1);
  EXPECT_EQ(settings.fbb_conf, "/etc/ax25/fbb/fbb.conf");
  EXPECT_TRUE(settings.exported.empty());
}

}  // namespace
