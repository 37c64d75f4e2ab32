// The details table of a release as samapi import and update leave it: the licence
// facts beyond the record (FRN, trustee, previous call and class, applicant type, USI,
// the three dates, Canadian qualifications), one row a station.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/import/licence_file_fixture.h"

namespace import_test {
namespace {

using test_support::ScratchDir;

// Every row of the details table, "|" between the columns, in callsign order.
std::string details_rows(const std::string& callbook) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(callbook.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "cannot open";
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT * FROM details ORDER BY callsign", -1, &query, nullptr) == SQLITE_OK) {
    while (sqlite3_step(query) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(query); ++c) {
        const unsigned char* text = sqlite3_column_text(query, c);
        rows += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows += "\n";
    }
  } else {
    rows = sqlite3_errmsg(db);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return rows;
}

std::vector<UlsLicenceRows> licences() {
  UlsLicenceRows person = rows("101", "K1ABC");
  person.frn = "0001234567", person.attention = "c/o Jane Smith";
  UlsLicenceRows club = rows("102", "W1AW");
  club.operator_class = "", club.first = "", club.mi = "", club.last = "", club.applicant_type = "B";
  club.entity_name = "ARRL HQ OPERATORS CLUB", club.trustee_call = "k1zz", club.trustee_name = "Doe, John";
  club.grant = "03/04/2021", club.expiry = "03/04/2031", club.last_action = "05/06/2022";
  UlsLicenceRows vanity = rows("103", "N1V");
  vanity.previous_call = "KB1XYZ", vanity.previous_class = "G", vanity.applicant_type = "";
  UlsLicenceRows cancelled = rows("104", "K1OLD");
  cancelled.status = "C", cancelled.frn = "0009999999";
  return {person, club, vanity, cancelled};
}

const char* const CANADIAN_LIST =
    "callsign;first_name;surname;address_line;city;prov_cd;postal_code;qual_a;qual_b;qual_c;qual_d;"
    "qual_e;club_name;club_name_2;club_address;club_city;club_prov_cd;club_postal_code\r\n"
    "VE3ABC;Jane;Doe;1 Main St;Ottawa;ON;K1A 0B1;A;B;;D;;;;;;;\r\n"
    "VE3RAC;John;Trustee;1 Home St;Ottawa;ON;K2A 1B1;A;;;;;OTTAWA AMATEUR;RADIO CLUB;2 Club Rd;Nepean;ON;K2G 5Y6\r\n";

TEST(StationDetails, ImportKeepsTheLicenceFactsBeyondTheRecord) {
  ScratchDir scratch;
  write_files(scratch, "uls", uls_files(licences()));
  scratch.write("amateur_delim.txt", CANADIAN_LIST);
  test_support::ProgramResult run =
      run_samapi({"import", "--uls", "uls", "--canada", "amateur_delim.txt", "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(details_rows(scratch.at("OUT/callbook.sqlite")),
            "K1ABC|101|0001234567|I|||||C/O JANE SMITH||20200115|20300115|20200115\n"
            "N1V|103||I|||KB1XYZ|G|||20200115|20300115|20200115\n"
            "VE3ABC|0||I||||||ABD|0|0|0\n"
            "VE3RAC|0||B||JOHN TRUSTEE||||A|0|0|0\n"
            "W1AW|102||B|K1ZZ|DOE, JOHN|||||20210304|20310304|20220506\n");
}

TEST(StationDetails, DailyUpdateReplacesTheDetailsOfItsLicences) {
  ScratchDir scratch;
  write_files(scratch, "uls", uls_files(licences()));
  ASSERT_EQ(run_samapi({"import", "--uls", "uls", "OUT"}, scratch.path()).exit_code, 0);
  UlsLicenceRows club = licences()[1];
  club.trustee_call = "W1NEW", club.trustee_name = "ROE, RICHARD", club.last_action = "12/21/2026";
  write_zip(scratch.at("l_am_mon.zip"), uls_files({club}));
  ASSERT_EQ(run_samapi({"import", "--uls", "uls", "LAYERED"}, scratch.path()).exit_code, 0);
  test_support::ProgramResult run = run_samapi({"update", "--whole", "OUT", "l_am_mon.zip"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(details_rows(scratch.at("OUT/callbook.sqlite")),
            "K1ABC|101|0001234567|I|||||C/O JANE SMITH||20200115|20300115|20200115\n"
            "N1V|103||I|||KB1XYZ|G|||20200115|20300115|20200115\n"
            "W1AW|102||B|W1NEW|ROE, RICHARD|||||20210304|20310304|20261221\n");
  // Over the weekly's callbook, the daily's layer holds the changed station's row alone.
  run = run_samapi({"update", "LAYERED", "l_am_mon.zip"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(details_rows(scratch.at("LAYERED/callbook-dailies.sqlite")),
            "W1AW|102||B|W1NEW|ROE, RICHARD|||||20210304|20310304|20261221\n");
}

}  // namespace
}  // namespace import_test
