// Writes a complete SAM data directory from normalised stations: the callbook database,
// samdb1.dat with the version stamp, the date files samdbx.dat, samdbi.dat and
// samdbb.dat, and the zip information table. Record numbers are assigned here (dense
// from 0 in ascending callsign order), so the date files are written here too.
//
// Date file layout (samdbx.dat expiry, samdbi.dat grant, samdbb.dat birth days):
//   OFFSET  SIZE  CONTENT
//        0   144  header: the version stamp line, then zero bytes
//      144     -  samdbx/samdbi: 2 bytes per record n at 144 + 2n, a 16-bit packed date
//                 (bits 0-8 day of the year, 1-366, 0 = none; bits 9-15 two-digit year)
//                 samdbb: 9-bit days of the year, eight to each 9-byte group, record n
//                 in group n / 8 at slot n mod 8 (bits 9k..9k+8 of the group read as a
//                 72-bit little-endian number)
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/release_manifest_format.h"

namespace samapi {

// A calendar date; year 0 means none.
struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The facts of a licence that the 160-byte record has no room for, kept in the
// callbook's details table for the lookup formats that show them. Empty when the
// source does not give them.
struct StationDetails {
  std::uint32_t usi = 0;         // the ULS licence's identifier, 0 for none
  std::string frn;               // FCC registration number
  std::string applicant_type;    // ULS applicant type: I person, B club, M military, R RACES, ...
  std::string trustee_callsign;  // of a club station
  std::string trustee_name;
  std::string previous_callsign;
  std::string previous_class;  // E A G P T N
  std::string attention;       // the address's attention line
  std::string qualifications;  // Canadian qualification letters held, A to E
  CivilDate last_action;
};

// One station as the importers deliver it. Texts are as the source gives them; the
// writer upper-cases, folds to ASCII and cuts them to the record's fields.
struct StationEntry {
  std::string callsign;
  std::string licence_class;  // E A G P T N, "C" for a club
  std::string last_name;      // suffix already joined: "SMITH JR"
  std::string first_name;
  std::string middle_initial;  // empty when none
  std::string street;
  std::string city;
  std::string state;
  std::string zip_text;  // five digits, or a six-character Canadian postal code
  std::string note;      // e.g. "EX K1XYZ"
  CivilDate grant;
  CivilDate expiry;
  CivilDate birth;  // year, month and day; year 0 when unknown
  StationDetails details;
};

struct ReleaseInfo {
  std::string version_stamp;         // one line, at most 17 characters before its CR LF / LF
  common::ReleaseManifest manifest;  // written beside the stamp, its stamp, records and time filled in
};

class CallbookWriter {
 public:
  // Writes into directory, which must exist and be empty (the caller swaps it in).
  static std::unique_ptr<CallbookWriter> create(const std::string& directory);
  // The same for stations that come in ascending order of their callsigns (as the
  // record fields hold them), which never wait in a table of their own: they are given
  // twice, the same both times, first for the name index, then, after start_records,
  // for the records, each written once with its name-index position in it. A callsign
  // given twice in a row keeps the later entry, and a station out of order makes finish
  // fail.
  static std::unique_ptr<CallbookWriter> create_in_callsign_order(const std::string& directory);
  // A daily's release over the weekly's callbook of the release in base_directory (see
  // callbook_schema.h): the stations come as for create_in_callsign_order, the whole
  // release's; the base callbook is linked into directory and only read, and what
  // differs from it goes to the layer.
  static std::unique_ptr<CallbookWriter> create_layer(const std::string& directory, const std::string& base_directory);
  virtual ~CallbookWriter() = default;

  // Stations may come in any order; a callsign given twice keeps the later entry.
  virtual void add_station(const StationEntry& station) = 0;

  // Between the two times a writer in callsign order is given the stations; false with
  // a message (and for a writer in any order, which takes them once).
  virtual bool start_records(std::string& error) = 0;

  // Optional zip information "CITY, ST" by five-digit zip; without it the writer
  // derives the most common city and state of each zip code from the stations.
  virtual void set_zip_information(const std::map<std::string, std::string>& zip_texts) = 0;

  // Sorts, numbers and writes everything; false with a message on failure.
  virtual bool finish(const ReleaseInfo& release, std::string& error) = 0;
};

// What a layer would be written over: the base callbook of the release in directory and
// the stations its layer holds now (0 without one). nullopt when the release cannot
// take a layer: no callbook, or one written before its details and ends were kept.
struct LayerBase {
  std::int64_t base_records = 0;
  std::int64_t layer_records = 0;
};
std::optional<LayerBase> layer_base_of(const std::string& directory);

}  // namespace samapi
