// The date a refresh reads from a downloaded archive against the date `samapi import`
// stamps the release built from it with: they must agree, or every later refresh takes
// the same weekly for a newer one.
#include "samapi/refresh/licence_dating.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/import/licence_file_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using import_test::rows;

TEST(LicenceDating, RowsTheImportRejectsDateNeitherTheArchiveNorTheRelease) {
  import_test::UlsLicenceRows kept = rows("1", "W1AW");
  kept.last_action = "03/02/2021";
  import_test::UlsLicenceRows long_call = rows("2", "KA1BCDE");
  long_call.last_action = "12/31/2024";
  import_test::UlsLicenceRows huge_usi = rows("99999999999", "K1ABC");
  huge_usi.last_action = "11/30/2024";
  import_test::UlsLicenceRows inactive = rows("3", "N1XYZ");
  inactive.status = "E";
  inactive.last_action = "04/05/2021";
  // A last action years ahead, or one before its own grant, is a broken row: taken, it
  // would date the file later than any honest file after it.
  import_test::UlsLicenceRows future = rows("4", "K1FUT");
  future.last_action = "12/31/2099";
  import_test::UlsLicenceRows before_grant = rows("5", "K1PRE");
  before_grant.grant = "06/01/2021";
  before_grant.last_action = "05/01/2021";

  test_support::ScratchDir scratch;
  import_test::write_zip(scratch.at("l_amat.zip"),
                         import_test::uls_files({kept, long_call, huge_usi, inactive, future, before_grant}));
  samapi::refresh::LicenceDating dating;
  std::string error;
  ASSERT_TRUE(samapi::refresh::date_licence_archive(scratch.at("l_amat.zip"), dating, error)) << error;
  // An inactive licence is filtered, not rejected: its row still dates the file.
  EXPECT_EQ(dating.newest_action, 20210405);

  test_support::ProgramResult run = import_test::run_samapi({"import", "--uls", "l_amat.zip", "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.output.find("Release \"ULS 2021-04-05\" in OUT"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("last action dated in the future"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("last action before the grant"), std::string::npos) << run.output;
}

}  // namespace
