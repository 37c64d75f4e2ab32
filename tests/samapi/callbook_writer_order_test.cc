// The callbook writer given its stations in callsign order, as the import gives them:
// the same release as from the same stations in any order, and a station out of order
// refused rather than numbered wrongly.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/samapi/station_fixtures.h"
#include "tests/support/scratch_dir.h"

namespace {

// Every row of a query of a release's callbook, column by column.
std::string rows_of(const std::string& database, const char* sql) {
  // A database that cannot be opened, or a query that cannot be prepared, gives an empty string
  // rather than an error: stepping a null statement does not return SQLITE_ROW. Callers must
  // therefore check for emptiness, or two failures would compare equal.
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(query); ++c) {
        // Read as bytes with an explicit length, so that zeros inside a binary record are kept.
        // SQLite turns numbers into their text, which is why a count of five comes back as "5|".
        const void* bytes = sqlite3_column_blob(query, c);
        rows.append(static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(query, c)));
        rows += '|';
      }
      rows += '\n';
    }
    // The statement has to be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return rows;
}

// In callsign order the stations are given twice, as the writer asks.
bool write_release(samapi::CallbookWriter& writer, const std::vector<samapi::StationEntry>& stations, bool twice,
                   std::string& error) {
  // add_station reports nothing here; a refused station shows up as a false result from
  // start_records or finish, with the reason in error.
  for (const samapi::StationEntry& station : stations) writer.add_station(station);
  if (twice) {
    if (!writer.start_records(error)) return false;
    for (const samapi::StationEntry& station : stations) writer.add_station(station);
  }
  samapi::ReleaseInfo release;
  // The stamp carries its own line end, and it is the same for both ways of writing, so the
  // stamped headers can be compared byte for byte.
  release.version_stamp = "ORDER 2026-12-26\r\n";
  return writer.finish(release, error);
}

TEST(CallbookWriterOrder, StationsInCallsignOrderGiveTheSameReleaseAsInAnyOrder) {
  std::vector<samapi::StationEntry> any_order = samapi_tests::small_callbook();
  samapi::StationEntry moved = samapi_tests::station("K1BBB", "Smith Jr", "John", "A", "02139", "Cambridge");
  moved.grant = {2020, 5, 1};
  moved.expiry = {2030, 5, 1};
  moved.birth = {1970, 7, 4};
  any_order.push_back(moved);  // given twice: the later entry stands
  // Both entries for K1BBB stay, side by side and with the later one last, so the replacement rule
  // is tested in this order too.
  std::vector<samapi::StationEntry> in_order = {any_order[0], any_order[2], any_order[5],
                                                any_order[3], any_order[1], any_order[4]};

  test_support::ScratchDir scratch;
  scratch.make_dir("any");
  scratch.make_dir("sorted");
  std::string error;
  // The temporary writer lives until write_release returns and is destroyed before the files below
  // are read.
  ASSERT_TRUE(write_release(*samapi::CallbookWriter::create(scratch.at("any")), any_order, false, error)) << error;
  ASSERT_TRUE(
      write_release(*samapi::CallbookWriter::create_in_callsign_order(scratch.at("sorted")), in_order, true, error))
      << error;

  for (const char* file : {"samdb1.dat", "samdbx.dat", "samdbi.dat", "samdbb.dat"})
    EXPECT_EQ(scratch.read(std::string("sorted/") + file), scratch.read(std::string("any/") + file)) << file;
  // The database is compared by its rows rather than its bytes, since the page layout of an SQLite
  // file can depend on the order of insertion.
  for (const char* sql :
       {"SELECT number, callsign, record FROM records ORDER BY number",
        "SELECT position, last, first, initial, number FROM names ORDER BY position", "SELECT * FROM zips ORDER BY zip",
        "SELECT * FROM details ORDER BY callsign", "SELECT key, value FROM meta ORDER BY key"}) {
    const std::string rows = rows_of(scratch.at("sorted/callbook.sqlite"), sql);
    // Guards the comparison below, which would also pass if both queries failed and gave nothing.
    EXPECT_FALSE(rows.empty()) << sql;
    EXPECT_EQ(rows, rows_of(scratch.at("any/callbook.sqlite"), sql)) << sql;
  }
  // Six stations went in and two shared a callsign, so five records remain.
  EXPECT_EQ(rows_of(scratch.at("sorted/callbook.sqlite"), "SELECT count(*) FROM records"), "5|\n");
}

// K1AAA sorts before K1BBB but is given after it. The message must name both, so that the
// misplaced station can be found in a large import.
TEST(CallbookWriterOrder, AStationOutOfCallsignOrderFailsTheRelease) {
  test_support::ScratchDir scratch;
  scratch.make_dir("out");
  const std::vector<samapi::StationEntry> stations = {samapi_tests::station("K1BBB", "Smith", "Jo", "", "02134"),
                                                      samapi_tests::station("K1AAA", "Zed", "Al", "", "02134")};
  std::string error;
  EXPECT_FALSE(
      write_release(*samapi::CallbookWriter::create_in_callsign_order(scratch.at("out")), stations, true, error));
  EXPECT_EQ(error, "callbook writer: station K1AAA came after K1BBB, out of callsign order");
}

TEST(CallbookWriterOrder, TheSecondTimeMustGiveTheStationsOfTheFirst) {
  const std::vector<samapi::StationEntry> all = samapi_tests::small_callbook();
  // The first pass gives all[0], all[2] and all[3], so this second pass lacks just the last one.
  const std::vector<samapi::StationEntry> fewer = {all[0], all[2]};
  struct Case {
    const char* what;
    bool again;
    std::vector<samapi::StationEntry> second;
    const char* error;
  };
  // The first case goes from the first pass straight to finish; the second starts the second pass
  // properly but ends it early.
  const Case cases[] = {
      {"given once", false, {}, "callbook writer: the stations in callsign order must be given twice"},
      {"fewer the second time", true, fewer,
       "callbook writer: the stations given the second time are not those of the first"},
  };
  for (const Case& c : cases) {
    test_support::ScratchDir scratch;
    scratch.make_dir("out");
    std::unique_ptr<samapi::CallbookWriter> writer =
        samapi::CallbookWriter::create_in_callsign_order(scratch.at("out"));
    for (const samapi::StationEntry& station : {all[0], all[2], all[3]}) writer->add_station(station);
    std::string error;
    if (c.again) {
      // Starting the second pass must succeed, because what is wrong with it can be known only
      // once finish is called.
      ASSERT_TRUE(writer->start_records(error)) << error;
      for (const samapi::StationEntry& station : c.second) writer->add_station(station);
    }
    samapi::ReleaseInfo release;
    release.version_stamp = "ORDER 2026-12-26\r\n";
    EXPECT_FALSE(writer->finish(release, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
