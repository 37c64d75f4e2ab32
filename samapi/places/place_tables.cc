// Positions are kept as ten-thousandths of a degree, exactly as the tables write them,
// and shown from those integers, so an answer gives the table's digits. A US station's
// position is its zip code's centre or none: a PO-box or military zip code has no area
// to be the centre of, and a state's centre would put a wrong grid into a log. A
// Canadian town not in the gazetteer falls back to its province's centre, marked so.
#include "samapi/places/place_tables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>

#include "common/callbook_record.h"
#include "platform/dos_path.h"
#include "samapi/places/maidenhead.h"

namespace samapi::places {

namespace {

// The record's city field cuts longer names ("SAINT-JEAN-SUR-RICHE").
constexpr std::size_t CITY_FIELD = sizeof(common::CallbookRecord{}.city) - 1;

std::vector<std::string_view> fields_of(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t end = line.find(separator);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

std::optional<std::uint32_t> number_of(std::string_view text) {
  std::uint32_t n = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (failure != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

// "-72.7270" as -727270; the text must have exactly four decimals.
std::optional<std::int32_t> degrees_of(std::string_view text, std::int32_t limit) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point != 5) return std::nullopt;
  const std::optional<std::uint32_t> whole = number_of(text.substr(0, point));
  const std::optional<std::uint32_t> fraction = number_of(text.substr(point + 1));
  if (!whole || !fraction || *whole > static_cast<std::uint32_t>(limit)) return std::nullopt;
  const std::int32_t value = static_cast<std::int32_t>(*whole * 10000 + *fraction);
  if (value > limit * 10000) return std::nullopt;
  return negative ? -value : value;
}

std::string degrees_text(std::int32_t value) {
  char text[16];
  const std::int32_t magnitude = value < 0 ? -value : value;
  std::snprintf(text, sizeof text, "%s%d.%04d", value < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);
  return text;
}

std::optional<std::uint32_t> zip_number(std::string_view zip) {
  if (zip.size() < 5) return std::nullopt;
  zip = zip.substr(0, 5);
  if (zip.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return number_of(zip);
}

std::optional<std::string> file_text(const std::string& path) {
  const int handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  struct stat status {};
  std::string text;
  if (fstat(handle, &status) == 0 && S_ISREG(status.st_mode)) {
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = read(handle, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    text.resize(done);
  }
  close(handle);
  return text;
}

}  // namespace

bool canadian_callsign(std::string_view call) {
  if (call.size() < 2) return false;
  const char a = call[0], b = call[1];
  if (a == 'C') return (b >= 'F' && b <= 'K') || b == 'Y' || b == 'Z';
  if (a == 'V') return (b >= 'A' && b <= 'G') || b == 'O' || b == 'X' || b == 'Y';
  if (a == 'X') return b >= 'J' && b <= 'O';
  return false;
}

std::string place_key(std::string_view name) {
  std::string key, word;
  auto end_word = [&] {
    if (word == "ST") word = "SAINT";
    if (word == "STE") word = "SAINTE";
    if (word == "MT") word = "MOUNT";
    key += word;
    word.clear();
  };
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) word += c;
    else if (c != '\'') end_word();
  }
  end_word();
  return key;
}

std::string province_of(std::string_view postal_code, std::string_view callsign) {
  if (!postal_code.empty()) {
    switch (postal_code[0]) {
      case 'A': return "NL";
      case 'B': return "NS";
      case 'C': return "PE";
      case 'E': return "NB";
      case 'G':
      case 'H':
      case 'J': return "QC";
      case 'K':
      case 'L':
      case 'M':
      case 'N':
      case 'P': return "ON";
      case 'R': return "MB";
      case 'S': return "SK";
      case 'T': return "AB";
      case 'V': return "BC";
      case 'X':
        return postal_code.starts_with("X0A") || postal_code.starts_with("X0B") || postal_code.starts_with("X0C")
                   ? "NU"
                   : "NT";
      case 'Y': return "YT";
      default: break;
    }
  }
  // VE1 to VE9 and VA1 to VA7 by their digit; VO, VY by theirs.
  if (callsign.size() < 3) return "";
  const std::string_view prefix = callsign.substr(0, 2);
  const char digit = callsign[2];
  if (prefix == "VE" || prefix == "VA") {
    static const char* const BY_DIGIT[] = {"", "NS", "QC", "ON", "MB", "SK", "AB", "BC", "NT", "NB"};
    return digit >= '1' && digit <= '9' ? BY_DIGIT[digit - '0'] : "";
  }
  if (prefix == "VO") return digit == '1' || digit == '2' ? "NL" : "";
  if (prefix == "VY") return digit == '0' ? "NU" : digit == '1' ? "YT" : digit == '2' ? "PE" : "";
  return "";
}

bool PlaceTables::read_line(const std::string& section, std::string_view line) {
  if (section == "regions") {
    const std::vector<std::string_view> f = fields_of(line, '|');
    if (f.size() != 8) return false;
    const std::optional<std::uint32_t> dxcc = number_of(f[2]), cq = number_of(f[3]), itu = number_of(f[4]);
    if (f[0].size() != 2 || !dxcc || !cq || !itu) return false;
    regions_[std::string(f[0])] =
        Region{std::string(f[1]),       std::string(f[5]),     std::string(f[6]),     std::string(f[7]),
               static_cast<int>(*dxcc), static_cast<int>(*cq), static_cast<int>(*itu)};
    return true;
  }
  if (section == "us-zip-centres") {
    const std::vector<std::string_view> f = fields_of(line, ' ');
    if (f.size() != 4 || f[0].size() != 5) return false;
    const std::optional<std::uint32_t> zip = zip_number(f[0]);
    if (!zip) return false;
    ZipEntry entry;
    if (f[1] != "-" || f[2] != "-") {
      const std::optional<std::int32_t> latitude = degrees_of(f[1], 90), longitude = degrees_of(f[2], 180);
      if (!latitude || !longitude) return false;
      entry.centre = Position{*latitude, *longitude};
    }
    if (f[3] != "-") {
      const std::optional<std::uint32_t> fips = number_of(f[3]);
      if (!fips || f[3].size() != 5) return false;
      entry.fips = *fips;
    }
    zips_[*zip] = entry;
    return true;
  }
  if (section == "us-counties") {
    const std::optional<std::uint32_t> fips =
        line.size() > 6 && line[5] == ' ' ? number_of(line.substr(0, 5)) : std::nullopt;
    if (!fips) return false;
    counties_[*fips] = std::string(line.substr(6));
    return true;
  }
  if (section == "canada-places") {
    const std::vector<std::string_view> f = fields_of(line, ' ');
    if (f.size() < 4 || f[0].size() != 2) return false;
    const std::optional<std::int32_t> latitude = degrees_of(f[1], 90), longitude = degrees_of(f[2], 180);
    if (!latitude || !longitude) return false;
    const std::string_view name = line.substr(f[0].size() + f[1].size() + f[2].size() + 3);
    canadian_places_.try_emplace(std::string(f[0]) + (name == "*" ? "*" : place_key(name)),
                                 Position{*latitude, *longitude});
    return true;
  }
  return false;
}

std::optional<PlaceTables> PlaceTables::parse(std::string_view text, std::string& error) {
  PlaceTables tables;
  std::string section;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("@ ")) {
      section = std::string(line.substr(2));
      continue;
    }
    if (!tables.read_line(section, line)) {
      error = "line " + std::to_string(number) + " is no entry of " + (section.empty() ? "any table" : section);
      return std::nullopt;
    }
  }
  return tables;
}

std::shared_ptr<const PlaceTables> PlaceTables::of_release(const std::string& sam_directory) {
  const std::optional<std::string> directory = platform::resolve_dos_path(sam_directory);
  const std::optional<std::string> text =
      directory ? file_text(*directory + "/" + PLACE_FILE_NAME) : std::optional<std::string>();
  std::string error;
  std::optional<PlaceTables> tables = text ? parse(*text, error) : std::nullopt;
  return std::make_shared<const PlaceTables>(tables ? std::move(*tables) : PlaceTables());
}

const PlaceTables::Position* PlaceTables::canadian_town(const std::string& province, const std::string& city) const {
  if (city.empty()) return nullptr;
  const std::string key = province + place_key(city);
  const auto exact = canadian_places_.find(key);
  if (exact != canadian_places_.end()) return &exact->second;
  if (city.size() < CITY_FIELD) return nullptr;
  // A cut name stands for the one place whose name it begins.
  const auto first = canadian_places_.lower_bound(key);
  if (first == canadian_places_.end() || !first->first.starts_with(key)) return nullptr;
  const auto next = std::next(first);
  if (next != canadian_places_.end() && next->first.starts_with(key)) return nullptr;
  return &first->second;
}

void PlaceTables::put_position(StationPlace& place, const Position& position, const char* geoloc) const {
  place.latitude = degrees_text(position.latitude);
  place.longitude = degrees_text(position.longitude);
  place.grid = maidenhead_grid(position.latitude / 10000.0, position.longitude / 10000.0);
  place.geoloc = geoloc;
}

StationPlace PlaceTables::place_of(const PlaceQuery& query) const {
  StationPlace place;
  std::string region_code = query.state;
  if (query.canadian) {
    if (region_code.empty()) region_code = province_of(query.zip, query.callsign);
    const Position* town = canadian_town(region_code, query.city);
    const auto centre = canadian_places_.find(region_code + "*");
    if (town != nullptr) put_position(place, *town, "geocode");
    else if (centre != canadian_places_.end()) put_position(place, centre->second, "state");
  } else if (const std::optional<std::uint32_t> zip = zip_number(query.zip)) {
    const auto entry = zips_.find(*zip);
    if (entry != zips_.end()) {
      if (entry->second.centre) put_position(place, *entry->second.centre, "zip");
      const auto county = counties_.find(entry->second.fips);
      if (county != counties_.end()) {
        char fips[8];
        std::snprintf(fips, sizeof fips, "%05u", entry->second.fips);
        place.fips = fips;
        place.county = county->second;
      }
    }
  }
  const auto region = regions_.find(region_code);
  if (region != regions_.end()) {
    const Region& r = region->second;
    place.entity = r.entity;
    place.dxcc = r.dxcc;
    place.cq_zone = r.cq_zone;
    place.itu_zone = r.itu_zone;
    place.continent = r.continent;
    place.utc_offset = r.utc_offset;
    place.time_zone = r.time_zone;
  } else if (query.canadian) {
    place.entity = "Canada";
    place.dxcc = 1;
    place.continent = "NA";
  }
  return place;
}

}  // namespace samapi::places
