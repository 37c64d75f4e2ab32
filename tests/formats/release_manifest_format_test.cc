// manifest.txt against golden texts: the lines an import and an update write, read back
// whole, and what a reader makes of manifests of other versions and of damaged ones.
#include <gtest/gtest.h>

#include <string>

#include "common/release_manifest_format.h"

namespace {

// Encodes ReleaseManifest values to "key = value" lines and decodes them again, for an update, an
// import and a small test callbook. Facts that may be absent are optional: an unset one gets no
// line, while a zero or an empty list is written out. The decoder is lenient with single lines,
// turning a bad number or date into 0, but gives no manifest at all without a version stamp. Dates
// are held as integers, 20251212 for 2025-12-12.
common::ReleaseManifest updated_release() {
  common::ReleaseManifest manifest;
  manifest.version_stamp = "ULS 2025-12-12+2";
  manifest.records = 285;
  manifest.built = "2026-12-26 08:43:52";
  manifest.uls_weekly_date = 20251212;
  // Each entry is the action date and then the file name, the reverse of the order in which the
  // text shows them.
  manifest.dailies_applied = {{20251215, "l_am_mon.zip"}, {20251216, "l_am_tue.zip"}};
  manifest.updated_from = "ULS 2025-12-12";
  manifest.rows_read = 60;
  manifest.rows_rejected = 0;
  manifest.licences_dated = 20251216;
  manifest.uls_licences_written = 265;
  manifest.canadian_stations = 20;
  return manifest;
}

// Compares the encoded texts, which covers all the encoder writes, then the dailies one by one.
// The ASSERT macros need a function that returns void, and they leave only this helper, so the
// calling test goes on.
void expect_same(const common::ReleaseManifest& a, const common::ReleaseManifest& b) {
  EXPECT_EQ(common::encode_release_manifest(a), common::encode_release_manifest(b));
  ASSERT_EQ(a.dailies_applied.has_value(), b.dailies_applied.has_value());
  // Both sides are known to agree here, so one check keeps the loop from reading an unset list.
  if (!a.dailies_applied) return;
  ASSERT_EQ(a.dailies_applied->size(), b.dailies_applied->size());
  for (std::size_t i = 0; i < a.dailies_applied->size(); ++i) {
    EXPECT_EQ((*a.dailies_applied)[i].file, (*b.dailies_applied)[i].file);
    EXPECT_EQ((*a.dailies_applied)[i].action_date, (*b.dailies_applied)[i].action_date);
  }
}

// The lines are sorted by key, not in the order in which the members are set above.
// include_inactive and source_uls are not set there, so their lines are missing.
TEST(ReleaseManifestFormat, UpdateWritesItsFactsInTheOrderOfTheirKeys) {
  const std::string golden =
      "built = 2026-12-26 08:43:52\n"
      "canadian_stations = 20\n"
      "dailies_applied = l_am_mon.zip (2025-12-15), l_am_tue.zip (2025-12-16)\n"
      "licences_dated = 2025-12-16\n"
      "records = 285\n"
      "rows_read = 60\n"
      "rows_rejected = 0\n"
      "uls_licences_written = 265\n"
      "uls_weekly_date = 2025-12-12\n"
      "updated_from = ULS 2025-12-12\n"
      "version_stamp = ULS 2025-12-12+2\n";
  EXPECT_EQ(common::encode_release_manifest(updated_release()), golden);
  const std::optional<common::ReleaseManifest> back = common::decode_release_manifest(golden);
  ASSERT_TRUE(back);
  expect_same(*back, updated_release());
}

TEST(ReleaseManifestFormat, ImportAndTestCallbooksWriteOnlyTheFactsTheyHave) {
  common::ReleaseManifest imported;
  imported.version_stamp = "ULS 2025-12-12";
  imported.records = 290;
  imported.built = "2026-12-26 08:43:58";
  imported.source_uls = "src/l_amat.zip";
  imported.include_inactive = true;
  imported.uls_weekly_date = 20251212;
  // Sets the optional to an empty list, which is written as "none". Without this call the
  // dailies_applied line would be left out, as it is for the fixture below.
  imported.dailies_applied.emplace();
  imported.rows_read = 900;
  // A zero that was set is a fact of its own and is written, unlike a count that was never set.
  imported.rows_rejected = 0;
  imported.licences_dated = 20251212;
  imported.uls_licences_written = 290;
  imported.canadian_stations = 0;
  const std::string golden =
      "built = 2026-12-26 08:43:58\n"
      "canadian_stations = 0\n"
      "dailies_applied = none\n"
      "include_inactive = yes\n"
      "licences_dated = 2025-12-12\n"
      "records = 290\n"
      "rows_read = 900\n"
      "rows_rejected = 0\n"
      "source_uls = src/l_amat.zip\n"
      "uls_licences_written = 290\n"
      "uls_weekly_date = 2025-12-12\n"
      "version_stamp = ULS 2025-12-12\n";
  EXPECT_EQ(common::encode_release_manifest(imported), golden);
  expect_same(*common::decode_release_manifest(golden), imported);

  // Only three facts are set, so only three lines may appear.
  common::ReleaseManifest fixture;
  fixture.version_stamp = "TEST 1";
  fixture.records = 3;
  fixture.built = "2026-01-02 03:04:05";
  EXPECT_EQ(common::encode_release_manifest(fixture),
            "built = 2026-01-02 03:04:05\nrecords = 3\nversion_stamp = TEST 1\n");
}

TEST(ReleaseManifestFormat, ReaderTakesOtherVersionsAndDamageWithoutGuessing) {
  // Before licences_dated: dated by the dailies; an unknown key and a line without " = " pass.
  const auto older = common::decode_release_manifest(
      "dailies_applied = l_am_mon.zip (2025-12-15), broken, l_am_wed.zip (2025-13-xx)\n"
      "later_key = 7\nno equals here\nrecords = 12x\nversion_stamp = ULS 2025-12-14+2\n");
  ASSERT_TRUE(older);
  // The decoder reports 0 for the missing key and does not work the date out from the dailies;
  // that is left to its caller.
  EXPECT_EQ(older->licences_dated, 0);
  // "12x" counts as no number at all; its leading 12 is not taken.
  EXPECT_EQ(older->records, 0);
  // A missing key leaves the optional unset, which a caller can tell from a count of 0.
  EXPECT_FALSE(older->rows_read);
  ASSERT_TRUE(older->dailies_applied);
  ASSERT_EQ(older->dailies_applied->size(), 2u);
  EXPECT_EQ((*older->dailies_applied)[0].file, "l_am_mon.zip");
  EXPECT_EQ((*older->dailies_applied)[0].action_date, 20251215);
  // An entry runs up to its date in brackets, not to the next comma, so "broken", which has none,
  // is joined to the name that follows.
  EXPECT_EQ((*older->dailies_applied)[1].file, "broken, l_am_wed.zip");
  // "2025-13-xx" is no date, yet the entry is kept with date 0, so the file name is not lost.
  EXPECT_EQ((*older->dailies_applied)[1].action_date, 0);

  // A readable line is not enough: without version_stamp there is no manifest.
  EXPECT_FALSE(common::decode_release_manifest("records = 5\n"));
  EXPECT_FALSE(common::decode_release_manifest(""));
  // The last line counts even without a newline at its end.
  EXPECT_EQ(common::decode_release_manifest("version_stamp = X")->version_stamp, "X");
  // Twenty digits overflow the number. The key was there, so rows_read is set and holds 0; an
  // unset optional would not compare equal to 0.
  EXPECT_EQ(common::decode_release_manifest("version_stamp = X\nrows_read = 99999999999999999999\n")->rows_read, 0);
}

TEST(ReleaseManifestFormat, DatesAreYearMonthDay) {
  EXPECT_EQ(common::iso_date(20380119), "2038-01-19");
  EXPECT_EQ(common::iso_date(0), "0000-00-00");
  // The key is year * 10000 + month * 100 + day, so keys compare in the order of their dates.
  EXPECT_EQ(common::iso_date_key("2040-02-29"), 20400229);
  // The form must be exact: ten characters, dashes in their places and digits elsewhere.
  // "2040-2-29" is too short and "2040-02-290" too long, and neither is read in part.
  for (const char* bad : {"2040-2-29", "2040/02/29", "2040-02-2x", "", "2040-02-290"})
    EXPECT_EQ(common::iso_date_key(bad), 0) << bad;
}

}  // namespace
