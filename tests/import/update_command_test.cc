// samapi update as a black box: dailies applied to an imported release must give the
// callbook that the equivalent weekly gives, and a daily is never applied twice.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "samapi/places/place_file.h"
#include "tests/import/licence_file_fixture.h"

namespace import_test {
namespace {

using test_support::ScratchDir;

UlsLicenceRows licence(const std::string& usi, const std::string& call, const std::string& last_action) {
  UlsLicenceRows l = rows(usi, call);
  l.last_action = last_action;
  l.last = "HOLDER" + usi;
  return l;
}

// Weekly: four licences. Monday: K1BBB moves, K1CCC is cancelled, K1EEE is new.
// Tuesday: K1AAA upgrades and K1EEE changes its name.
struct Week {
  std::vector<UlsLicenceRows> weekly, monday, tuesday, equivalent;
};

Week a_week() {
  Week w;
  w.weekly = {licence("1", "K1AAA", "12/18/2026"), licence("2", "K1BBB", "12/19/2026"),
              licence("3", "K1CCC", "12/20/2026"), licence("4", "K1DDD", "12/20/2026")};
  UlsLicenceRows moved = w.weekly[1];
  moved.street = "2 NEW RD", moved.last_action = "12/21/2026";
  UlsLicenceRows cancelled = w.weekly[2];
  cancelled.status = "C", cancelled.last_action = "12/21/2026";
  UlsLicenceRows added = licence("5", "K1EEE", "12/21/2026");
  w.monday = {moved, cancelled, added};
  UlsLicenceRows upgraded = w.weekly[0];
  upgraded.operator_class = "A", upgraded.previous_call = "KB1XYZ", upgraded.last_action = "12/22/2026";
  UlsLicenceRows renamed = added;
  renamed.last = "RENAMED", renamed.last_action = "12/22/2026";
  w.tuesday = {upgraded, renamed};
  w.equivalent = {upgraded, moved, cancelled, w.weekly[3], renamed};
  return w;
}

bool same_records(const std::vector<common::CallbookRecord>& a, const std::vector<common::CallbookRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint8_t x[common::CALLBOOK_RECORD_SIZE], y[common::CALLBOOK_RECORD_SIZE];
    common::encode_callbook_record(a[i], x);
    common::encode_callbook_record(b[i], y);
    if (std::memcmp(x, y, sizeof x) != 0) return false;
  }
  return true;
}

// The first column of a query of a licence store, each row ended by ";", read without
// changing the file.
std::string store_rows(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW)
      rows += reinterpret_cast<const char*>(sqlite3_column_text(query, 0)) + std::string(";");
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return rows;
}

// The stamp and the dailies a store records.
std::string store_history(const std::string& path) {
  return store_rows(path,
                    "SELECT value FROM release WHERE key = 'stamp'"
                    " UNION ALL SELECT file FROM (SELECT file FROM applied_daily ORDER BY action_date)");
}

ino_t file_number(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Week w = a_week();
    write_zip(scratch.at("l_amat.zip"), uls_files(w.weekly));
    write_zip(scratch.at("l_am_mon.zip"), uls_files(w.monday));
    write_zip(scratch.at("l_am_tue.zip"), uls_files(w.tuesday));
    write_zip(scratch.at("equivalent.zip"), uls_files(w.equivalent));
    ASSERT_EQ(run_samapi({"import", "--uls", "l_amat.zip", "OUT"}, scratch.path()).exit_code, 0);
  }
  ScratchDir scratch;
};

TEST_F(UpdateTest, TwoDailiesGiveTheCallbookOfTheEquivalentWeekly) {
  test_support::ProgramResult run = run_samapi({"update", "OUT", "l_am_mon.zip", "l_am_tue.zip"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  std::string account = account_of(run.output);
  EXPECT_NE(account.find("l_am_mon.zip (2026-12-21): 3 licences, 2 replaced or withdrawn, 2 kept\n"), std::string::npos)
      << account;
  EXPECT_NE(account.find("l_am_tue.zip/HD.dat: 2 rows read = 2 used + 0 rejected + 0 filtered\n"), std::string::npos);
  EXPECT_NE(account.find("licences: 4 kept = 4 written + 0 superseded"), std::string::npos);
  EXPECT_NE(account.find("Release \"ULS 2026-12-20+2\" in OUT\n"), std::string::npos);

  ASSERT_EQ(run_samapi({"import", "--uls", "equivalent.zip", "--release", "ULS 2026-12-20+2", "WEEKLY"}, scratch.path())
                .exit_code,
            0);
  std::vector<common::CallbookRecord> updated = release_records(scratch.at("OUT"));
  ASSERT_EQ(updated.size(), 4u);
  EXPECT_EQ(find_record(updated, "K1CCC"), nullptr);
  EXPECT_STREQ(find_record(updated, "K1AAA")->note, "EX KB1XYZ");
  EXPECT_TRUE(same_records(updated, release_records(scratch.at("WEEKLY"))));
  for (const char* file : {"samdb1.dat", "samdbx.dat", "samdbi.dat", "samdbb.dat"})
    EXPECT_EQ(scratch.read(std::string("OUT/") + file), scratch.read(std::string("WEEKLY/") + file)) << file;
  // Both releases carry the place tables the lookup daemon reads positions from.
  for (const char* release : {"OUT", "WEEKLY"})
    EXPECT_EQ(scratch.read(std::string(release) + "/places.txt"), samapi::places::built_in_place_text()) << release;
}

// A release whose callbook an earlier version wrote without the details table takes no
// layer: the update writes its callbook whole, with the details.
TEST_F(UpdateTest, ACallbookWithoutDetailsIsWrittenWhole) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(scratch.at("OUT/callbook.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE details;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  test_support::ProgramResult run = run_samapi({"update", "OUT", "l_am_mon.zip"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_FALSE(scratch.exists("OUT/callbook-dailies.sqlite"));
  EXPECT_EQ(store_rows(scratch.at("OUT/callbook.sqlite"), "SELECT count(*) FROM details"), "4;");
  EXPECT_STREQ(find_record(release_records(scratch.at("OUT")), "K1BBB")->street, "2 NEW RD");
}

TEST_F(UpdateTest, RefusesADailyAppliedTwiceOrOutOfOrder) {
  ASSERT_EQ(run_samapi({"update", "OUT", "l_am_mon.zip"}, scratch.path()).exit_code, 0);
  std::string before = scratch.read("OUT/samdb1.dat");
  test_support::ProgramResult again = run_samapi({"update", "OUT", "l_am_mon.zip"}, scratch.path());
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.errors, "samapi update: l_am_mon.zip (2026-12-21) was already applied as l_am_mon.zip\n");
  ASSERT_EQ(run_samapi({"update", "OUT", "l_am_tue.zip"}, scratch.path()).exit_code, 0);
  test_support::ProgramResult older = run_samapi({"update", "OUT", "l_am_mon.zip"}, scratch.path());
  EXPECT_EQ(older.exit_code, 1);
  EXPECT_NE(older.errors.find("l_am_mon.zip (2026-12-21) was already applied"), std::string::npos) << older.errors;
  EXPECT_NE(scratch.read("OUT/samdb1.dat"), before);
  EXPECT_EQ(scratch.read("OUT/samdb1.dat").substr(0, 18), "ULS 2026-12-20+2\r\n");
}

TEST_F(UpdateTest, RefusesADailyOlderThanTheRelease) {
  UlsLicenceRows stale = licence("9", "K1OLD", "12/01/2026");
  write_zip(scratch.at("l_am_old.zip"), uls_files({stale}));
  test_support::ProgramResult run = run_samapi({"update", "OUT", "l_am_old.zip"}, scratch.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors, "samapi update: l_am_old.zip (2026-12-01) is older than the release (2026-12-20)\n");
  EXPECT_EQ(scratch.read("OUT/samdb1.dat").substr(0, 16), "ULS 2026-12-20\r\n");
}

// What a killed run left beside the release goes with the next run, even one refused.
TEST_F(UpdateTest, ARefusedUpdateStillClearsWhatKilledRunsLeft) {
  scratch.write("OUT.new-Kq3xZ1/samdb1.dat", "HALF\r\n");
  scratch.write("l_am_old.zip", "no archive");
  test_support::ProgramResult run = run_samapi({"update", "OUT", "l_am_old.zip"}, scratch.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(scratch.exists("OUT.new-Kq3xZ1"));
  EXPECT_EQ(scratch.read("OUT/samdb1.dat").substr(0, 16), "ULS 2026-12-20\r\n");
}

TEST_F(UpdateTest, AnEmptyDailyChangesNothing) {
  write_zip(scratch.at("l_am_wed.zip"), {{"HD.dat", ""}, {"AM.dat", ""}, {"EN.dat", ""}});
  test_support::ProgramResult run = run_samapi({"update", "OUT", "l_am_wed.zip"}, scratch.path());
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(account_of(run.output),
            "l_am_wed.zip: no licences, no change\nNo change: the release in OUT stays \"ULS 2026-12-20\"\n");
}

TEST_F(UpdateTest, StagesAReleaseAndSwapsItIn) {
  ASSERT_EQ(run_samapi({"update", "--stage", "STAGE", "OUT", "l_am_mon.zip"}, scratch.path()).exit_code, 0);
  EXPECT_EQ(scratch.read("OUT/samdb1.dat").substr(0, 16), "ULS 2026-12-20\r\n");
  scratch.write("STAGE/TROQZIP.DAT", "index");
  test_support::ProgramResult swap = run_samapi({"swap", "STAGE", "OUT"}, scratch.path());
  ASSERT_EQ(swap.exit_code, 0) << swap.errors;
  EXPECT_EQ(scratch.read("OUT/samdb1.dat").substr(0, 18), "ULS 2026-12-20+1\r\n");
  EXPECT_EQ(scratch.read("OUT/TROQZIP.DAT"), "index");
  EXPECT_FALSE(scratch.exists("STAGE"));
}

// Every file of a release directory by name, with its bytes.
std::map<std::string, std::string> release_files(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The history of a release's store: its layer's once a daily was applied.
std::string release_history(const ScratchDir& scratch, const std::string& release) {
  const std::string layer = release + "/licences-dailies.db";
  return store_history(scratch.at(scratch.exists(layer) ? layer : release + "/licences.db"));
}

// A staged release shares the weekly's store file and callbook with the release it came
// from and leaves every file of that release as it was, byte for byte, whatever is
// applied to either one afterwards.
TEST_F(UpdateTest, AStageLeavesEveryFileOfTheReleaseItCameFromAsItWas) {
  std::vector<UlsLicenceRows> weekly;
  for (int n = 1; n <= 3000; ++n) {
    const std::string letters = {char('A' + n / 676 % 26), char('A' + n / 26 % 26), char('A' + n % 26)};
    weekly.push_back(licence(std::to_string(n), "K2" + letters, "12/20/2026"));
  }
  UlsLicenceRows last = weekly.back(), first = weekly.front();
  last.street = "9 NEW RD", last.last_action = "12/21/2026";
  first.street = "1 NEW RD", first.last_action = "12/22/2026";
  write_zip(scratch.at("big.zip"), uls_files(weekly));
  write_zip(scratch.at("l_am_mon.zip"), uls_files({last}));
  write_zip(scratch.at("l_am_tue.zip"), uls_files({first}));
  ASSERT_EQ(run_samapi({"import", "--uls", "big.zip", "OUT"}, scratch.path()).exit_code, 0);
  const std::map<std::string, std::string> weekly_files = release_files(scratch.at("OUT"));

  ASSERT_EQ(run_samapi({"update", "--stage", "STAGE", "OUT", "l_am_mon.zip"}, scratch.path()).exit_code, 0);
  EXPECT_EQ(release_files(scratch.at("OUT")), weekly_files);
  for (const char* shared : {"licences.db", "callbook.sqlite"})
    EXPECT_EQ(file_number(scratch.at(std::string("STAGE/") + shared)),
              file_number(scratch.at(std::string("OUT/") + shared)))
        << shared;
  EXPECT_EQ(release_history(scratch, "STAGE"), "ULS 2026-12-20+1;l_am_mon.zip;");
  const std::map<std::string, std::string> staged_files = release_files(scratch.at("STAGE"));

  test_support::ProgramResult beside = run_samapi({"update", "OUT", "l_am_tue.zip"}, scratch.path());
  ASSERT_EQ(beside.exit_code, 0) << beside.errors;
  EXPECT_EQ(release_files(scratch.at("STAGE")), staged_files);
  test_support::ProgramResult on = run_samapi({"update", "--stage", "NEXT", "STAGE", "l_am_tue.zip"}, scratch.path());
  ASSERT_EQ(on.exit_code, 0) << on.errors;
  EXPECT_EQ(release_files(scratch.at("STAGE")), staged_files);
  EXPECT_EQ(release_history(scratch, "OUT"), "ULS 2026-12-20+1;l_am_tue.zip;");
  EXPECT_EQ(release_history(scratch, "NEXT"), "ULS 2026-12-20+2;l_am_mon.zip;l_am_tue.zip;");
  EXPECT_STREQ(find_record(release_records(scratch.at("NEXT")), "K2ELK")->street, "9 NEW RD");
  EXPECT_STREQ(find_record(release_records(scratch.at("NEXT")), "K2AAB")->street, "1 NEW RD");
  EXPECT_STREQ(find_record(release_records(scratch.at("OUT")), "K2ELK")->street, "1 MAIN ST");
}

// A store that an earlier version updated in place has its log beside it: the update
// copies the two, leaves them as they were, and its own release holds one plain file.
TEST_F(UpdateTest, AStoreWithTheLogOfAnEarlierVersionIsCopiedOnce) {
  const std::string store = scratch.at("OUT/licences.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         " UPDATE release SET value = value WHERE key = 'stamp';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(scratch.exists("OUT/licences.db-wal"));
  const std::map<std::string, std::string> before = release_files(scratch.at("OUT"));

  ASSERT_EQ(run_samapi({"update", "--stage", "STAGE", "OUT", "l_am_mon.zip"}, scratch.path()).exit_code, 0);
  EXPECT_EQ(release_files(scratch.at("OUT")), before);
  EXPECT_NE(file_number(scratch.at("STAGE/licences.db")), file_number(store));
  EXPECT_FALSE(scratch.exists("STAGE/licences.db-wal"));
  EXPECT_EQ(release_history(scratch, "STAGE"), "ULS 2026-12-20+1;l_am_mon.zip;");
  ASSERT_EQ(run_samapi({"update", "STAGE", "l_am_tue.zip"}, scratch.path()).exit_code, 0);
  EXPECT_TRUE(scratch.exists("STAGE/licences-dailies.db"));
  EXPECT_EQ(release_history(scratch, "STAGE"), "ULS 2026-12-20+2;l_am_mon.zip;l_am_tue.zip;");
}

}  // namespace
}  // namespace import_test
