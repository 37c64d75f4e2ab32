// samapi import as a black box: licence files in a scratch directory, the release it
// builds read back through the engine and byte by byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "common/le_bytes.h"
#include "platform/child_process.h"
#include "tests/import/licence_file_fixture.h"

namespace import_test {
namespace {

using test_support::ScratchDir;

// The path is absolute and outside the source tree, so the one test that uses it must cope with
// its absence.
const char* const ULS_SAMPLE = "/work/shared/data/uls-sample";

// Runs one import over the sample and checks it from three sides: the printed account, the records
// the engine returns, and the raw bytes of the date files. The record numbers from the engine are
// what locate an entry in the date files, so the engine part has to come first.
TEST(ImportUlsSample, BuildsTheActiveLicencesWithTheirDates) {
  // A machine without the sample skips this test instead of failing it. HD.dat stands for the
  // whole sample here.
  if (!std::filesystem::exists(std::string(ULS_SAMPLE) + "/HD.dat")) GTEST_SKIP() << "no uls-sample fixture";
  ScratchDir scratch;
  test_support::ProgramResult run = run_samapi({"import", "--uls", ULS_SAMPLE, "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  // The account has to balance: on each file line, rows read equal used plus rejected plus
  // filtered, here 34 = 19 + 0 + 15. The total line adds the three files up: 102 = 3 x 34, 57 = 3
  // x 19 and 45 = 3 x 15. The 15 inactive HD rows are also why 15 AM and 15 EN rows have no kept
  // licence to belong to.
  EXPECT_EQ(account_of(run.output),
            "HD.dat: 34 rows read = 19 used + 0 rejected + 15 filtered (15 inactive licence)\n"
            "AM.dat: 34 rows read = 19 used + 0 rejected + 15 filtered (15 of no kept licence)\n"
            "EN.dat: 34 rows read = 19 used + 0 rejected + 15 filtered (15 of no kept licence)\n"
            "total: 102 rows read = 57 used + 0 rejected + 45 filtered\n"
            "licences: 19 kept = 19 written + 0 superseded (same callsign) + 0 incomplete (no licensee row)\n"
            "Release \"ULS 2025-07-24\" in OUT\n");
  std::vector<common::CallbookRecord> records = release_records(scratch.at("OUT"));
  ASSERT_EQ(records.size(), 19u);
  EXPECT_EQ(find_record(records, "KC2F"), nullptr);  // expired
  EXPECT_EQ(find_record(records, "W0GG"), nullptr);  // cancelled

  struct Expected {
    const char *call, *licence_class, *last, *first, *mi, *street, *zip, *note;
  };
  // WF4JNK is the club case: class C, the whole name in last_name, an empty first name and a
  // single blank as middle initial. HERNANDEZ JR shows a suffix carried inside last_name, and the
  // two filled notes show the form EX plus a callsign.
  const Expected expected[] = {
      {"WF4JNK", "C", "TAYLOR, PATRICIA R", "", " ", "2645 MAIN ST", "90685", ""},
      {"WI7T", "E", "HERNANDEZ JR", "CHARLES", "R", "4601 MAIN ST", "94541", ""},
      {"NI7T", "T", "ANDERSON", "JESSICA", "A", "PO BOX 1332", "92841", ""},
      {"A5KV", "T", "JACKSON", "DAVID", "Z", "4166 MAIN ST", "99045", ""},
      {"K6TEN", "G", "JACKSON", "RICHARD", "U", "5669 MAIN ST", "91054", "EX KF6QZN"},
      {"K0QB", "E", "JONES", "LISA", "R", "9093 MAIN ST", "95138", "EX WB5LJN"},
      {"W6UYB", "E", "THOMAS", "ELIZABETH", "A", "5828 MAIN ST", "96779", ""},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.call);
    const common::CallbookRecord* r = find_record(records, e.call);
    // The ASSERT leaves the test when the callsign is missing, before the lines below follow a
    // null pointer.
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->licence_class, e.licence_class);
    EXPECT_STREQ(r->last_name, e.last);
    EXPECT_STREQ(r->first_name, e.first);
    EXPECT_STREQ(r->middle_initial, e.mi);
    EXPECT_STREQ(r->street, e.street);
    EXPECT_STREQ(r->zip_text, e.zip);
    EXPECT_STREQ(r->note, e.note);
    EXPECT_EQ(r->birth_year, 0);
  }

  // Date files: the stamp line, zeros to 144, then one packed date per record.
  const common::CallbookRecord* club = find_record(records, "WF4JNK");
  std::string grants = scratch.read("OUT/samdbi.dat");
  std::string expiries = scratch.read("OUT/samdbx.dat");
  std::string births = scratch.read("OUT/samdbb.dat");
  // With 19 records the file is 144 + 38 = 182 bytes, so a missing or additional entry shows in
  // the size alone.
  ASSERT_EQ(grants.size(), 144u + 2 * 19);
  ASSERT_EQ(births.size(), 144u + 9 * 3);
  // The stamp is 14 characters and CR LF makes it 16, which leaves 128 zero bytes up to offset
  // 144. The zeros come from the count constructor because a literal "\0" would end the string at
  // once.
  std::string header = "ULS 2025-07-24\r\n" + std::string(144 - 16, '\0');
  EXPECT_EQ(grants.substr(0, 144), header);
  EXPECT_EQ(expiries.substr(0, 144), header);
  // The birth file carries the same header and nothing but zeros after it, in line with the
  // birth_year of 0 checked on the records.
  EXPECT_EQ(births, header + std::string(27, '\0'));
  // Entry n is a 16-bit little-endian number at offset 144 + 2n, so record 5 is read from offset
  // 154. The index is the engine's record number, not a position in the input.
  auto entry = [](const std::string& file, std::int32_t n) {
    return common::load_u16(reinterpret_cast<const std::uint8_t*>(file.data()) + 144 + 2 * n);
  };
  // A packed date keeps the year less 2000 above the low nine bits and the day of the year in
  // them. 12/08/2020 is day 335 + 8 = 343 of a leap year, giving 20 x 512 + 343 = 10583. Nine bits
  // reach 511, so day 366 fits.
  EXPECT_EQ(entry(grants, club->record_number), (20 << 9) | 343);   // 12/08/2020
  EXPECT_EQ(entry(expiries, club->record_number), (31 << 9) | 57);  // 02/26/2031
  EXPECT_EQ(scratch.read("OUT/samdb1.dat").substr(0, 16), "ULS 2025-07-24\r\n");
}

// One weekly of hand-written rows with the licence-level quirks.
std::vector<UlsLicenceRows> quirky_weekly() {
  // This licence shares W1AW with the next one under another USI. Its status C keeps it out of a
  // default import, so the two compete only when --include-inactive lets it in.
  UlsLicenceRows old_holder = rows("100", "W1AW");
  old_holder.status = "C", old_holder.grant = "01/01/1990";
  old_holder.last = "OLDHOLDER";
  UlsLicenceRows vanity = rows("200", "W1AW");
  // Both dates move together because a grant may not be later than the last action.
  vanity.grant = vanity.last_action = "06/01/2020";
  vanity.last = "NEWHOLDER";
  // With no street, the record's street line has to be made from the box number: 77 becomes PO BOX
  // 77.
  UlsLicenceRows po_box = rows("300", "K1BOX");
  po_box.street = "", po_box.po_box = "77";
  UlsLicenceRows club = rows("400", "W1CLB");
  // Personal names, operator class and applicant type are all blank, so the entity name is what is
  // left to give the record its last_name, and class C has to come out without an operator class.
  club.first = club.mi = club.last = "", club.operator_class = "", club.applicant_type = "",
  club.entity_name = "ELM RADIO CLUB";
  UlsLicenceRows accents = rows("500", "N1ACC");
  // The first name holds its accent as two UTF-8 bytes and the last name as one Latin-1 byte, so
  // one import meets both encodings. They must fold to RENE and LEFEVRE.
  accents.first = "Ren\xC3\xA9", accents.last = "Lef\xE8vre";
  return {old_holder, vanity, po_box, club, accents};
}

// Licences granted from 2028 on, and some renewed before, expire after January 2038,
// where a 32-bit time_t ends: their dates must reach the date files whole on every
// architecture. (A grant cannot lie ahead of its last action, nor that ahead of today.)
TEST(ImportDates, KeepsExpiriesPast2038) {
  struct Case {
    const char *usi, *call, *expiry;
    std::uint16_t packed_expiry;
  };
  // A signed 32-bit time_t runs out during 01/19/2038, so the first case lies on the last day it
  // can reach and the second is the first day wholly beyond it. 07/04/2039 is day 181 + 4 = 185,
  // and 12/31/2040 is day 366 of a leap year, the largest day number there is.
  const Case cases[] = {
      {"1", "K1AAA", "01/19/2038", (38 << 9) | 19},
      {"2", "K1AAB", "01/20/2038", (38 << 9) | 20},
      {"3", "K1AAC", "07/04/2039", (39 << 9) | 185},
      {"4", "K1AAD", "12/31/2040", (40 << 9) | 366},
  };
  std::vector<UlsLicenceRows> licences;
  for (const Case& c : cases) {
    // Each case has its own USI and callsign, so no licence supersedes another and all four reach
    // the release.
    UlsLicenceRows l = rows(c.usi, c.call);
    l.expiry = c.expiry;
    licences.push_back(l);
  }
  ScratchDir scratch;
  write_files(scratch, "uls", uls_files(licences));
  test_support::ProgramResult run = run_samapi({"import", "--uls", "uls", "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
  std::vector<common::CallbookRecord> records = release_records(scratch.at("OUT"));
  ASSERT_EQ(records.size(), 4u);
  const std::string grants = scratch.read("OUT/samdbi.dat"), expiries = scratch.read("OUT/samdbx.dat");
  auto entry = [](const std::string& file, std::int32_t n) {
    return common::load_u16(reinterpret_cast<const std::uint8_t*>(file.data()) + 144 + 2 * n);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const common::CallbookRecord* r = find_record(records, c.call);
    ASSERT_NE(r, nullptr);
    // The grant stays at the fixture's default and serves as a control: if it fails too, the fault
    // is not limited to late dates.
    EXPECT_EQ(entry(grants, r->record_number), (20 << 9) | 15);  // 01/15/2020
    EXPECT_EQ(entry(expiries, r->record_number), c.packed_expiry);
  }
}

TEST(ImportQuirks, ChoosesOneLicencePerCallsignAndTheLicenseeRow) {
  ScratchDir scratch;
  std::map<std::string, std::string> files = uls_files(quirky_weekly());
  // A contact entity row for the po-box licence before its licensee row.
  UlsLicenceRows contact = rows("300", "K1BOX");
  contact.last = "CONTACT";
  // The contact row goes in front of the rows for USI 300, so an import that simply took the first
  // entity row would store CONTACT instead of SMITH.
  files["EN.dat"] = en_row(contact, "CE") + "\r\n" + files["EN.dat"];
  write_files(scratch, "uls", files);
  test_support::ProgramResult run =
      run_samapi({"import", "--uls", "uls", "--release", "QUIRKS 1", "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  // EN.dat has the five ordinary rows plus the contact, and two of them drop out: the contact and
  // the row of the inactive USI 100. Over the three files that makes 5 + 5 + 6 = 16 read, 3 x 4 =
  // 12 used and 1 + 1 + 2 = 4 filtered.
  EXPECT_EQ(account_of(run.output),
            "HD.dat: 5 rows read = 4 used + 0 rejected + 1 filtered (1 inactive licence)\n"
            "AM.dat: 5 rows read = 4 used + 0 rejected + 1 filtered (1 of no kept licence)\n"
            "EN.dat: 6 rows read = 4 used + 0 rejected + 2 filtered (1 entity not the licensee, 1 of no kept licence)\n"
            "total: 16 rows read = 12 used + 0 rejected + 4 filtered\n"
            "licences: 4 kept = 4 written + 0 superseded (same callsign) + 0 incomplete (no licensee row)\n"
            "Release \"QUIRKS 1\" in OUT\n");
  std::vector<common::CallbookRecord> records = release_records(scratch.at("OUT"));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_STREQ(find_record(records, "W1AW")->last_name, "NEWHOLDER");
  EXPECT_STREQ(find_record(records, "K1BOX")->last_name, "SMITH");
  EXPECT_STREQ(find_record(records, "K1BOX")->street, "PO BOX 77");
  EXPECT_STREQ(find_record(records, "W1CLB")->last_name, "ELM RADIO CLUB");
  EXPECT_STREQ(find_record(records, "W1CLB")->licence_class, "C");
  EXPECT_STREQ(find_record(records, "N1ACC")->first_name, "RENE");
  EXPECT_STREQ(find_record(records, "N1ACC")->last_name, "LEFEVRE");
  // The leading zero survives only while the zip is handled as text; as a number it would come
  // back as 1101.
  EXPECT_STREQ(find_record(records, "N1ACC")->zip_text, "01101");

  // With inactive licences let in, both W1AW licences compete: the active one wins.
  run = run_samapi({"import", "--uls", "uls", "--include-inactive", "--release", "QUIRKS 2", "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.output.find("licences: 5 kept = 4 written + 1 superseded"), std::string::npos) << run.output;
  // The pointer leads into a temporary vector that lives just until this comparison ends, so it
  // must not be stored for later use.
  EXPECT_STREQ(find_record(release_records(scratch.at("OUT")), "W1AW")->last_name, "NEWHOLDER");
}

TEST(ImportQuirks, ReportsRepairedAndRejectedRowsWithTheirLines) {
  ScratchDir scratch;
  UlsLicenceRows a = rows("1", "K1AAA"), b = rows("2", "K1BBB"), c = rows("3", "K1CCC");
  // The stray bar splits this row into 31 fields where the layout has 30. Here the import is
  // expected to find the broken field, rejoin it and still store SMITH.
  b.entity_name = "SMITH,| JOHN Q";
  // This row also has 31 fields, but the bar sits in the street, where the import cannot tell
  // which field to rejoin, so the row is rejected.
  c.street = "9|ELM ST";
  std::map<std::string, std::string> files = uls_files({a, b, c});
  files["HD.dat"] += "HD|3|junk\r\n";
  scratch.write("l_amat.zip", "");
  // The same three files go in as one zip archive, so this test also covers --uls given an archive
  // instead of a directory.
  write_zip(scratch.at("l_amat.zip"), files);
  test_support::ProgramResult run =
      run_samapi({"import", "--uls", "l_amat.zip", "--release", "R", "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  std::string account = account_of(run.output);
  EXPECT_NE(account.find("HD.dat: 4 rows read = 3 used + 1 rejected + 0 filtered\n"), std::string::npos) << account;
  EXPECT_NE(account.find("EN.dat: 3 rows read = 2 used + 1 rejected + 0 filtered\n"), std::string::npos);
  EXPECT_NE(account.find("HD.dat rejected: fields do not fit the layout: 1 row, line 4\n"), std::string::npos);
  EXPECT_NE(account.find("EN.dat repaired: stray '|' in a text field, rejoined: 1 row, line 2\n"), std::string::npos);
  EXPECT_NE(account.find("EN.dat rejected: stray '|', cannot tell which field holds it: 1 row, line 3\n"),
            std::string::npos);
  // K1CCC keeps its good HD row, so it counts as kept, but its rejected EN row leaves it without a
  // licensee. That makes 3 kept = 2 written + 1 incomplete, and the callsign must be absent from
  // the release.
  EXPECT_NE(account.find("licences: 3 kept = 2 written + 0 superseded (same callsign) + 1 incomplete"),
            std::string::npos);
  std::vector<common::CallbookRecord> records = release_records(scratch.at("OUT"));
  EXPECT_STREQ(find_record(records, "K1BBB")->last_name, "SMITH");
  EXPECT_EQ(find_record(records, "K1CCC"), nullptr);
}

TEST(ImportCanada, GivesPostalCodesFoldedNamesAndNoDates) {
  ScratchDir scratch;
  // The literal is broken between \xA9 and "bec" because b, e and c are hex digits and would be
  // read as part of the escape. The rows cover accents with trailing blanks and quotes, a row
  // without an address, and a club whose own address differs from the trustee's.
  scratch.write("amateur_delim.txt",
                "callsign;first_name;surname;address_line;city;prov_cd;postal_code;qual_a;qual_b;qual_c;qual_d;"
                "qual_e;club_name;club_name_2;club_address;club_city;club_prov_cd;club_postal_code\r\n"
                "VE2ABC;\xC3\x89mile;Fran\xC3\xA7ois   ;12 rue \"Principale\";Qu\xC3\xA9"
                "bec;QC;G1A 0A1;A;;;D;;;;;;;\r\n"
                "VA3XYZ;Jane;Doe;;;;;A;;;;E;;;;;;\r\n"
                "VE3RAC;John;Trustee;1 Home St;Ottawa;ON;K2A 1B1;A;;;;;OTTAWA AMATEUR;RADIO CLUB;2 Club "
                "Rd;Nepean;ON;K2G 5Y6\r\n");
  // A licence from the ULS files goes in beside the three Canadian rows, hence four records below.
  UlsLicenceRows us = rows("1", "K1AAA");
  write_files(scratch, "uls", uls_files({us}));
  test_support::ProgramResult run = run_samapi(
      {"import", "--uls", "uls", "--canada", "amateur_delim.txt", "--release", "CA 1", "OUT"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.output.find("amateur_delim.txt: 3 rows read = 3 used + 0 rejected + 0 filtered\n"), std::string::npos)
      << run.output;
  std::vector<common::CallbookRecord> records = release_records(scratch.at("OUT"));
  ASSERT_EQ(records.size(), 4u);
  const common::CallbookRecord* ve2 = find_record(records, "VE2ABC");
  EXPECT_STREQ(ve2->first_name, "EMILE");
  EXPECT_STREQ(ve2->last_name, "FRANCOIS");
  EXPECT_STREQ(ve2->street, "12 RUE \"PRINCIPALE\"");
  EXPECT_STREQ(ve2->city, "QUEBEC");
  EXPECT_STREQ(ve2->state, "QC");
  // The blank inside the postal code is dropped, so G1A 0A1 is stored as six characters.
  EXPECT_STREQ(ve2->zip_text, "G1A0A1");
  EXPECT_STREQ(ve2->licence_class, "A");
  const common::CallbookRecord* va3 = find_record(records, "VA3XYZ");
  // Qualification A together with E gives class H, while A together with D in the row above stays
  // class A.
  EXPECT_STREQ(va3->licence_class, "H");
  EXPECT_STREQ(va3->street, "");
  EXPECT_STREQ(va3->state, "");
  const common::CallbookRecord* club = find_record(records, "VE3RAC");
  // A filled club name outranks the trustee's qualification A and gives class C.
  EXPECT_STREQ(club->licence_class, "C");
  // The two club name columns are joined with a blank, and the 25 characters of OTTAWA AMATEUR
  // RADIO CLUB come back as the first 20.
  EXPECT_STREQ(club->last_name, "OTTAWA AMATEUR RADIO");
  // K2G5Y6 is the club's postal code; the trustee's would be K2A1B1.
  EXPECT_STREQ(club->zip_text, "K2G5Y6");
  std::string grants = scratch.read("OUT/samdbi.dat");
  // A zero entry means no date. The Canadian records still have their places in the file, so the
  // index by record number holds for them too.
  for (const common::CallbookRecord* r : {ve2, va3, club})
    EXPECT_EQ(common::load_u16(reinterpret_cast<const std::uint8_t*>(grants.data()) + 144 + 2 * r->record_number), 0);
}

TEST(ImportStamp, RefusesAStampThatDoesNotFitItsLine) {
  ScratchDir scratch;
  write_files(scratch, "uls", uls_files({rows("1", "K1AAA")}));
  test_support::ProgramResult run =
      run_samapi({"import", "--uls", "uls", "--release", "EIGHTEEN CHARS 123", "OUT"}, scratch.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(
      run.errors,
      "samapi import: the release stamp \"EIGHTEEN CHARS 123\" must be 1 to 17 characters (19 bytes with its CR LF)\n");
  // The refusal has to come before anything is created, so a bad stamp leaves no directory behind.
  EXPECT_FALSE(scratch.exists("OUT"));
  // Seventeen characters is the longest stamp accepted; with CR LF it fills the 19 bytes compared
  // below.
  run = run_samapi({"import", "--uls", "uls", "--release", "SEVENTEEN CHARS 1", "OUT"}, scratch.path());
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(scratch.read("OUT/samdb1.dat").substr(0, 19), "SEVENTEEN CHARS 1\r\n");
}

// The BBS runs under an account of its own: whatever the builder's umask, the release
// it swaps in is readable by everyone, and a log of the import holds plain lines.
TEST(ImportRelease, IsReadableByEveryAccountAndLogsPlainLines) {
  ScratchDir scratch;
  write_files(scratch, "uls", uls_files({rows("1", "K1AAA"), rows("2", "K1BBB")}));
  // The child inherits this mask, under which new files would get at most 0600 and new directories
  // 0700, so the modes below appear only if the import sets them itself.
  const mode_t old_mask = umask(077);
  test_support::ProgramResult run = run_samapi({"import", "--uls", "uls", "OUT"}, scratch.path());
  // The mask belongs to the whole test process, so it is put back before an ASSERT can leave the
  // test.
  umask(old_mask);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(std::filesystem::status(scratch.at("OUT")).permissions(), std::filesystem::perms(0755));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.at("OUT"))) {
    EXPECT_EQ(entry.status().permissions(), std::filesystem::perms(0644)) << entry.path();
    ++files;
  }
  // Without a lower bound, an empty directory would pass the loop above with nothing checked.
  EXPECT_GE(files, 4);
  EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Reading HD.dat 100 %\n"), std::string::npos) << run.output;
}

// Kills an import at random moments; the release that was there before must stay
// whole and loadable every time.
TEST(ImportInterrupted, LeavesThePreviousReleaseIntact) {
  ScratchDir scratch;
  std::vector<UlsLicenceRows> many;
  // The large input gives the kill time to land inside the import.
  for (int i = 0; i < 20000; ++i) {
    char call[8];
    // Three letters and a digit keep the callsigns distinct: the letters repeat after 26 x 26 x 26
    // = 17576, when the digit moves on. So 0 gives KAAA0, 27 gives KBBA0 and 17576 gives KAAA1.
    std::snprintf(call, sizeof call, "K%c%c%c%c", 'A' + i % 26, 'A' + i / 26 % 26, 'A' + i / 676 % 26, '0' + i / 17576);
    many.push_back(rows(std::to_string(i + 1), call));
  }
  write_files(scratch, "uls", uls_files(many));
  write_files(scratch, "small", uls_files({rows("1", "W1OLD")}));
  // This small release is the one that must survive. Its stamp and single record differ from the
  // large import's, so a mixture of the two would show.
  ASSERT_EQ(run_samapi({"import", "--uls", "small", "--release", "OLD", "OUT"}, scratch.path()).exit_code, 0);
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("samapi"), "import", "--uls", "uls", "--release", "NEW", "OUT"};
  run.working_directory = scratch.path();
  platform::ChildCommand interrupted = test_support::child_command(run);
  interrupted.output = platform::ChildStream::null;
  // The fixed seed repeats the same series of delays from run to run, though where a kill lands
  // still depends on the machine.
  std::mt19937 random(20261220);
  for (int attempt = 0; attempt < 5; ++attempt) {
    platform::ChildProcess child;
    ASSERT_EQ(child.start(interrupted), 0);
    usleep(std::uniform_int_distribution<int>(1000, 400000)(random));
    child.kill_now();
    // Waiting makes sure the killed process is gone before its files are read.
    child.wait();
    std::string stamp = scratch.read("OUT/samdb1.dat").substr(0, 5);
    // Once NEW is in place there is no old release left to check, so further attempts would prove
    // nothing.
    if (stamp == "NEW\r\n") break;  // the import finished before the kill
    ASSERT_EQ(stamp, "OLD\r\n");
    std::vector<common::CallbookRecord> records = release_records(scratch.at("OUT"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].callsign, "W1OLD");
  }
  // The next import clears what the killed ones left beside OUT, whole releases each,
  // like this one of a run killed while it wrote.
  scratch.write("OUT.new-Kq3xZ1/samdb1.dat", "HALF\r\n");
  ASSERT_EQ(run_samapi({"import", "--uls", "small", "--release", "AGAIN", "OUT"}, scratch.path()).exit_code, 0);
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    // rfind with position 0 can match only at the start of the name, so npos means the name does
    // not begin with OUT.new-.
    EXPECT_EQ(entry.path().filename().string().rfind("OUT.new-", 0), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace import_test
