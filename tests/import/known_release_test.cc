// A release whose every byte of content is known: a weekly of a few hundred licences
// that holds each licence-level quirk many times over (USIs out of order and given
// twice, callsigns held by several licences, missing AM and EN rows, second licensee
// rows, shared names and zip codes), the Canadian list with a callsign given twice, and
// two dailies applied on top. The digests were taken from releases built before the
// import streamed its rows through SQLite; any change in records, numbers, the name
// index, zip texts, date files, samdb1.dat, the kept licences or the account shows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cinttypes>
#include <cstdio>

#include "tests/import/licence_file_fixture.h"

namespace import_test {
namespace {

using test_support::ScratchDir;

const char* const LAST_NAMES[] = {"SMITH", "JONES", "SMITH JR", "O'NEIL", "GARCIA", "LEE", "SMITHSON", "NGUYEN"};
const char* const FIRST_NAMES[] = {"ANNA", "JOHN", "MARIA", "JOHN", "LI", "ZOE"};
const char* const TOWNS[][3] = {{"SPRINGFIELD", "MA", "01101"}, {"SPRINGFIELD", "IL", "01101"},
                                {"DOVER", "DE", "19901"},       {"SALEM", "OR", "97301"},
                                {"SALEM", "MA", "97301"},       {"AUSTIN", "TX", "73301"}};

std::string callsign_of(int i) {
  std::string call = "K";
  call += static_cast<char>('0' + i % 10);
  call += static_cast<char>('A' + (i / 10) % 26);
  call += static_cast<char>('A' + (i * 7) % 26);
  if (i % 4 == 0) call += static_cast<char>('A' + (i * 3) % 26);
  return call;
}

std::string date(int month, int day, int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day, year);
  return text;
}

UlsLicenceRows licence_number(int i) {
  UlsLicenceRows l = rows(std::to_string(1000 + i * 37 % 997), callsign_of(i % 180));
  l.status = i % 9 == 0 ? "E" : i % 11 == 0 ? "C" : "A";
  l.grant = date(1 + i % 12, 1 + i % 28, 2000 + i % 23);
  l.expiry = date(1 + i % 12, 1 + i % 28, 2010 + i % 23);
  l.last_action = date(1 + i % 12, 1 + i % 28, 2026 - i % 3);
  l.operator_class = std::string(1, "EAGPTN"[i % 6]);
  if (i % 10 == 3) l.previous_call = callsign_of(i + 500);
  l.last = LAST_NAMES[i % 8];
  l.first = FIRST_NAMES[i % 6];
  l.mi = i % 5 == 0 ? "" : std::string(1, static_cast<char>('A' + i % 26));
  l.street = std::to_string(i) + " MAIN ST";
  if (i % 23 == 0) l.street = "", l.po_box = std::to_string(i);
  const auto& town = TOWNS[i % 6];
  l.city = town[0], l.state = town[1], l.zip = town[2];
  if (i % 31 == 0) l.first = l.mi = l.last = "", l.applicant_type = "B", l.entity_name = "CLUB " + std::to_string(i);
  return l;
}

std::map<std::string, std::string> weekly_files() {
  std::string hd, am, en;
  for (int step = 0; step < 420; ++step) {
    int i = step * 193 % 420;  // USIs out of order
    UlsLicenceRows l = licence_number(i);
    hd += hd_row(l) + "\r\n";
    if (i % 19 == 0) {  // the USI given again, later row kept unless it is filtered
      UlsLicenceRows again = l;
      again.grant = date(3, 3, 2021);
      again.status = i % 38 == 0 ? "E" : "A";
      hd += hd_row(again) + "\r\n";
    }
    if (i % 13 != 0) am += am_row(l) + "\r\n";
    if (i % 29 == 0) am += am_row(l) + "\r\n";
    if (i % 17 == 0) continue;  // no licensee row
    if (i % 7 == 0) {
      UlsLicenceRows contact = l;
      contact.last = "CONTACT";
      en += en_row(contact, "CE") + "\r\n";
    }
    en += en_row(l) + "\r\n";
    if (i % 43 == 0) {
      UlsLicenceRows second = l;
      second.last = "SECOND";
      en += en_row(second) + "\r\n";
    }
  }
  return {{"HD.dat", hd}, {"AM.dat", am}, {"EN.dat", en}};
}

std::string canadian_list() {
  std::string list =
      "callsign;first_name;surname;address_line;city;prov_cd;postal_code;qual_a;qual_b;qual_c;"
      "qual_d;qual_e;club_name;club_name_2;club_address;club_city;club_prov_cd;club_postal_code\r\n";
  for (int i = 0; i < 40; ++i) {
    std::string call = "VE" + std::to_string(1 + i % 9) + static_cast<char>('A' + i % 26) + "X";
    if (i == 39) call = "VE1AX";  // given again: the later row is kept
    std::string row = call + ";Fran\xC3\xA7ois;Tremblay" + std::to_string(i % 4) + ";1 rue Principale;Qu\xC3\xA9" +
                      "bec;QC;G1A " + std::to_string(i % 10) + "B" + std::to_string(i % 7) + ";" + (i % 2 ? "A" : "") +
                      ";;;" + (i % 5 == 0 ? "D" : "") + ";" + (i % 3 == 0 ? "E" : "") + ";" +
                      (i % 12 == 0 ? "Club Radio" : "") + ";;;;;";
    list += row + "\r\n";
  }
  return list;
}

std::map<std::string, std::string> daily(int day, int first, int count) {
  std::vector<UlsLicenceRows> licences;
  for (int i = first; i < first + count; ++i) {
    UlsLicenceRows l = licence_number(i);
    l.last_action = date(12, day, 2026);
    l.status = i % 4 == 0 ? "C" : "A";
    l.street = std::to_string(day) + " NEW RD";
    licences.push_back(l);
  }
  std::map<std::string, std::string> files = uls_files(licences);
  files["EN.dat"].erase(0, files["EN.dat"].find('\n') + 1);  // the first licence without its licensee row
  return files;
}

void add_bytes(std::uint64_t& digest, std::string_view bytes) {
  for (unsigned char c : bytes) digest = (digest ^ c) * 0x100000001B3u;
  digest = (digest ^ 0xFF) * 0x100000001B3u;  // a boundary, so moved bytes show
}

void add_query(std::uint64_t& digest, const std::string& database, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      const void* bytes = sqlite3_column_blob(statement, c);
      add_bytes(digest, std::string_view(static_cast<const char*>(bytes), sqlite3_column_bytes(statement, c)));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// Everything a release holds that is meant to stay the same, with the account.
std::string release_digest(const ScratchDir& scratch, const std::string& release, const std::string& output) {
  std::uint64_t digest = 0xCBF29CE484222325u;
  add_bytes(digest, account_of(output));
  for (const char* name : {"samdb1.dat", "samdbx.dat", "samdbi.dat", "samdbb.dat"})
    add_bytes(digest, scratch.read(release + "/" + name));
  std::string manifest = scratch.read(release + "/manifest.txt");
  std::size_t built = manifest.find("built = ");
  if (built != std::string::npos) manifest.erase(built, manifest.find('\n', built) - built);
  add_bytes(digest, manifest);
  const std::string callbook = scratch.at(release + "/callbook.sqlite");
  for (const char* sql : {"SELECT number, callsign, record FROM records ORDER BY number",
                          "SELECT position, last, first, initial, number FROM names ORDER BY position",
                          "SELECT zip, info FROM zips ORDER BY zip", "SELECT key, value FROM meta ORDER BY key",
                          "SELECT * FROM details ORDER BY callsign"})
    add_query(digest, callbook, sql);
  const std::string store = scratch.at(release + "/licences.db");
  for (const char* sql : {"SELECT * FROM uls_licence ORDER BY usi", "SELECT * FROM canadian_station ORDER BY callsign",
                          "SELECT * FROM zip_information ORDER BY zip", "SELECT * FROM release ORDER BY key",
                          "SELECT * FROM applied_daily ORDER BY action_date"})
    add_query(digest, store, sql);
  const std::string layer = scratch.at(release + "/licences-dailies.db");
  if (scratch.exists(release + "/licences-dailies.db")) {
    for (const char* sql : {"SELECT * FROM uls_licence ORDER BY usi", "SELECT * FROM daily_usi ORDER BY usi",
                            "SELECT * FROM release ORDER BY key", "SELECT * FROM applied_daily ORDER BY action_date"})
      add_query(digest, layer, sql);
  }
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIx64, digest);
  return text;
}

TEST(ImportKnownRelease, BuildsTheSameReleaseAsBefore) {
  ScratchDir scratch;
  write_files(scratch, "uls", weekly_files());
  scratch.write("amateur_delim.txt", canadian_list());
  write_zip(scratch.at("l_am_mon.zip"), daily(21, 400, 30));
  write_zip(scratch.at("l_am_tue.zip"), daily(22, 10, 25));

  test_support::ProgramResult run =
      run_samapi({"import", "--uls", "uls", "--canada", "amateur_delim.txt", "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(release_digest(scratch, "OUT", run.output), "6412109001edb2b6") << account_of(run.output);

  run = run_samapi({"import", "--uls", "uls", "--include-inactive", "--release", "ALL", "ALL"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(release_digest(scratch, "ALL", run.output), "9be1fbe07502245b") << account_of(run.output);

  run = run_samapi({"update", "--whole", "OUT", "l_am_mon.zip", "l_am_tue.zip"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(release_digest(scratch, "OUT", run.output), "f7750f165db9b75b") << run.output;
}

}  // namespace
}  // namespace import_test
