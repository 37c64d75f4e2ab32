// Lookups in the tables the importer builds into every release: a zip code's centre
// and county, a PO-box zip code (county, no position), a military one (nothing), the
// entities of their own, a Canadian town, the fallback to its province, and a Canadian
// address without a province. Then what the parser refuses.
#include "samapi/places/place_tables.h"

#include <gtest/gtest.h>

#include "samapi/places/place_file.h"

namespace {

using samapi::places::PlaceQuery;
using samapi::places::PlaceTables;
using samapi::places::StationPlace;

const PlaceTables& built_in() {
  static const PlaceTables tables = [] {
    std::string error;
    std::optional<PlaceTables> parsed = PlaceTables::parse(samapi::places::built_in_place_text(), error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? std::move(*parsed) : PlaceTables();
  }();
  return tables;
}

StationPlace us(const char* state, const char* zip) { return built_in().place_of({false, "W1AW", state, zip, ""}); }

TEST(PlaceTables, UnitedStatesZipCodes) {
  const StationPlace newington = us("CT", "06111");
  EXPECT_EQ(newington.latitude, "41.6868");
  EXPECT_EQ(newington.longitude, "-72.7306");
  EXPECT_EQ(newington.grid, "FN31pq");
  EXPECT_EQ(newington.geoloc, "zip");
  EXPECT_EQ(newington.county, "Capitol Region");
  EXPECT_EQ(newington.fips, "09110");
  EXPECT_EQ(newington.entity, "United States");
  EXPECT_EQ(newington.dxcc, 291);
  EXPECT_EQ(newington.cq_zone, 5);
  EXPECT_EQ(newington.itu_zone, 8);
  EXPECT_EQ(newington.continent, "NA");
  EXPECT_EQ(newington.utc_offset, "-5");
  EXPECT_EQ(newington.time_zone, "Eastern");
  EXPECT_EQ(us("CT", "06111-1234").grid, "FN31pq") << "ZIP+4 is looked up by its first five digits";

  const StationPlace po_box = us("MA", "01101");  // Springfield's PO boxes: no area, so no centre
  EXPECT_EQ(po_box.latitude, "");
  EXPECT_EQ(po_box.grid, "");
  EXPECT_EQ(po_box.geoloc, "none");
  EXPECT_EQ(po_box.county, "Hampden");
  EXPECT_EQ(po_box.cq_zone, 5);

  const StationPlace military = us("AE", "09001");  // APO: neither position nor zones
  EXPECT_EQ(military.latitude, "");
  EXPECT_EQ(military.county, "");
  EXPECT_EQ(military.geoloc, "none");
  EXPECT_EQ(military.dxcc, 0);

  for (const char* zip : {"", "123", "ABCDE", "00000"}) EXPECT_EQ(us("CT", zip).geoloc, "none") << zip;
}

TEST(PlaceTables, EntitiesOfTheirOwn) {
  struct Case {
    const char *state, *zip, *entity;
    int dxcc, cq, itu;
    const char *continent, *grid;
  };
  const Case cases[] = {
      {"AK", "99501", "Alaska", 6, 1, 1, "NA", "BP51bf"},
      {"HI", "96813", "Hawaii", 110, 31, 61, "OC", ""},
      {"PR", "00901", "Puerto Rico", 202, 8, 11, "NA", "FK68wl"},
      {"VI", "00802", "US Virgin Islands", 285, 8, 11, "NA", ""},
      {"GU", "96910", "Guam", 103, 27, 64, "OC", ""},
      {"AS", "96799", "American Samoa", 9, 32, 62, "OC", "AH45oq"},
      {"MP", "96950", "Northern Mariana Islands", 166, 27, 64, "OC", ""},
      {"WA", "98101", "United States", 291, 3, 6, "NA", ""},
      {"TX", "78701", "United States", 291, 4, 7, "NA", ""},
  };
  for (const Case& c : cases) {
    const StationPlace place = us(c.state, c.zip);
    EXPECT_EQ(place.entity, c.entity) << c.state;
    EXPECT_EQ(place.dxcc, c.dxcc) << c.state;
    EXPECT_EQ(place.cq_zone, c.cq) << c.state;
    EXPECT_EQ(place.itu_zone, c.itu) << c.state;
    EXPECT_EQ(place.continent, c.continent) << c.state;
    EXPECT_EQ(place.geoloc, "zip") << c.state;
    if (*c.grid != '\0') {
      EXPECT_EQ(place.grid, c.grid) << c.state;
    }
  }
}

TEST(PlaceTables, CanadianTownsAndProvinces) {
  const StationPlace ottawa = built_in().place_of({true, "VE3ABC", "ON", "K1A 0B1", "OTTAWA"});
  EXPECT_EQ(ottawa.latitude, "45.4112");
  EXPECT_EQ(ottawa.longitude, "-75.6981");
  EXPECT_EQ(ottawa.grid, "FN25dj");
  EXPECT_EQ(ottawa.geoloc, "geocode");
  EXPECT_EQ(ottawa.entity, "Canada");
  EXPECT_EQ(ottawa.dxcc, 1);
  EXPECT_EQ(ottawa.cq_zone, 4);
  EXPECT_EQ(ottawa.itu_zone, 4);
  EXPECT_EQ(ottawa.county, "");

  // The record's spelling of a gazetteer name: abbreviated, without accents or hyphens.
  EXPECT_EQ(built_in().place_of({true, "VO1AA", "NL", "A1C 1A1", "ST JOHNS"}).latitude, "47.5649");
  EXPECT_EQ(built_in().place_of({true, "VE2AA", "QC", "J3B 1A1", "ST JEAN SUR RICHELIEU"}).latitude, "45.3071");
  EXPECT_EQ(built_in().place_of({true, "VO1AA", "NL", "A1N 1A1", "MT PEARL"}).latitude, "47.5166");
  // The record's 20-character city field cuts a longer name; a cut that fits one place
  // only stands for it, one that fits several (or a short name that fits none) does not.
  EXPECT_EQ(built_in().place_of({true, "VE2AA", "QC", "J3B 1A1", "SAINT-JEAN-SUR-RICHE"}).latitude, "45.3071");
  EXPECT_EQ(built_in().place_of({true, "VE2AA", "QC", "J3B 1A1", "SAINT-JEAN"}).geoloc, "state");

  const StationPlace hamlet = built_in().place_of({true, "VE3ABC", "ON", "K0A 1A0", "NOWHERE CORNERS"});
  EXPECT_EQ(hamlet.latitude, "44.4262");
  EXPECT_EQ(hamlet.geoloc, "state");
  EXPECT_EQ(hamlet.cq_zone, 4);

  // A fifth of the Canadian rows name no province: the postal code tells it, else the call.
  const StationPlace by_postal_code = built_in().place_of({true, "VE3ABC", "", "V6B 1A1", ""});
  EXPECT_EQ(by_postal_code.geoloc, "state");
  EXPECT_EQ(by_postal_code.cq_zone, 3);  // British Columbia
  EXPECT_EQ(by_postal_code.itu_zone, 2);
  EXPECT_EQ(built_in().place_of({true, "VY2XY", "", "", ""}).itu_zone, 9);  // Prince Edward Island
  const StationPlace unknown = built_in().place_of({true, "CY0AA", "", "", ""});
  EXPECT_EQ(unknown.geoloc, "none");
  EXPECT_EQ(unknown.dxcc, 1);
  EXPECT_EQ(unknown.cq_zone, 0);
}

TEST(PlaceTables, EveryProvinceHasItsCentreAndZones) {
  for (const char* code : {"AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "QC", "SK", "YT"}) {
    const StationPlace place = built_in().place_of({true, "VE3AA", code, "", ""});
    EXPECT_EQ(place.geoloc, "state") << code;
    EXPECT_GE(place.cq_zone, 1) << code;
    EXPECT_LE(place.cq_zone, 5) << code;
    EXPECT_FALSE(place.utc_offset.empty()) << code;
  }
}

TEST(PlaceTables, RefusesWhatIsNoTable) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"@ us-zip-centres\n06111 41.6868 -72.7306\n", "line 2 is no entry of us-zip-centres"},
      {"@ us-zip-centres\n06111 41.687 -72.7306 09110\n", "line 2 is no entry of us-zip-centres"},
      {"@ us-zip-centres\n06111 91.0000 -72.7306 09110\n", "line 2 is no entry of us-zip-centres"},
      {"@ us-zip-centres\n06111 41.6868 -180.0001 09110\n", "line 2 is no entry of us-zip-centres"},
      {"# comment\n@ regions\nCT|United States|x|5|8|NA|-5|Eastern\n", "line 3 is no entry of regions"},
      {"06111 41.6868 -72.7306 09110\n", "line 1 is no entry of any table"},
      {"@ canada-places\nON 45.4112 -75.6981\n", "line 2 is no entry of canada-places"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PlaceTables::parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(PlaceTables, AReleaseWithoutAPlaceFileGivesNoPosition) {
  const std::shared_ptr<const PlaceTables> none = PlaceTables::of_release("/nonexistent");
  const StationPlace place = none->place_of({false, "W1AW", "CT", "06111", "NEWINGTON"});
  EXPECT_EQ(place.geoloc, "none");
  EXPECT_EQ(place.dxcc, 0);
}

}  // namespace
