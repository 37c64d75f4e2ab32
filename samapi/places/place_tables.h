// Where a station is, from its address: the position of its zip code or Canadian town,
// the county, the Maidenhead grid, and the DXCC entity, zones, continent and UTC offset
// of its state or province. Read from a release's place file (places.txt, written at
// import from the tables under data/places/) into memory once per release.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace samapi::places {

constexpr const char* PLACE_FILE_NAME = "places.txt";

// What the lookup formats show; empty texts and zero numbers where nothing is known.
struct StationPlace {
  std::string latitude, longitude;  // degrees, four decimals: "41.7148", "-72.7270"
  std::string grid;                 // six characters, "FN31pr"
  // How near the position is, as QRZ-style answers mark it: "zip" (the zip code's
  // centre), "geocode" (the town's), "state" (the province's centre) or "none".
  std::string geoloc = "none";
  std::string county, fips;  // "Hartford", "09003"
  std::string entity;        // the DXCC entity's name
  int dxcc = 0;              // its ADIF number
  int cq_zone = 0, itu_zone = 0;
  std::string continent;   // "NA", "OC"
  std::string utc_offset;  // standard time: "-5", "-3.5", "10"
  std::string time_zone;   // "Eastern"
};

// The address as the record gives it: texts upper case, trimmed.
struct PlaceQuery {
  bool canadian = false;
  std::string callsign, state, zip, city;
};

class PlaceTables {
 public:
  // The tables of the place file's text; nullopt, with the line at fault, when it is not one.
  static std::optional<PlaceTables> parse(std::string_view text, std::string& error);
  // The place file of a SAM data directory (through its pin, when pinned); empty tables
  // for a release without one, so its answers just carry no position.
  static std::shared_ptr<const PlaceTables> of_release(const std::string& sam_directory);

  StationPlace place_of(const PlaceQuery& query) const;
  // True for the tables of a release without a place file (or with one that is none).
  bool empty() const { return regions_.empty(); }

 private:
  struct Position {
    std::int32_t latitude = 0, longitude = 0;  // ten-thousandths of a degree
  };
  struct ZipEntry {
    std::optional<Position> centre;
    std::uint32_t fips = 0;  // 0 for none
  };
  struct Region {
    std::string entity, continent, utc_offset, time_zone;
    int dxcc = 0, cq_zone = 0, itu_zone = 0;
  };
  bool read_line(const std::string& section, std::string_view line);
  void put_position(StationPlace& place, const Position& position, const char* geoloc) const;

  std::unordered_map<std::uint32_t, ZipEntry> zips_;
  std::unordered_map<std::uint32_t, std::string> counties_;
  // Where the Canadian town of a record is; nullptr when the gazetteer lacks it.
  const Position* canadian_town(const std::string& province, const std::string& city) const;

  std::map<std::string, Position> canadian_places_;  // "ON" + place key; "ON*" the centre
  std::unordered_map<std::string, Region> regions_;
};

// Whether a callsign is Canada's, by its ITU prefix (CF-CK, CY-CZ, VA-VG, VO, VX-VY,
// XJ-XO): the callbook's record carries no country.
bool canadian_callsign(std::string_view callsign);

// A Canadian place name as both sides are matched by: its letters and digits only, with
// the abbreviations ST, STE and MT written out ("ST. JOHN'S" and "SAINT JOHNS" match).
std::string place_key(std::string_view name);

// The province of a Canadian address without one, from its postal code's first letter,
// else from the callsign's prefix; empty when neither tells.
std::string province_of(std::string_view postal_code, std::string_view callsign);

}  // namespace samapi::places
