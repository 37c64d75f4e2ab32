// The callbook of one release read as whole stations, for programs that show more than
// a SAMAPI reply carries: a station's record with its details (dates, FRN, trustee,
// previous call), and searches by callsign and name patterns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/callbook_record.h"
#include "samapi/engine/callbook_writer.h"

namespace samapi {

struct BookStation {
  common::CallbookRecord record;
  StationDetails details;  // empty in releases written before details were kept
  CivilDate grant;
  CivilDate expiry;
};

// The most rows of an index a search reads unless told otherwise: at 1.5M stations
// such a search takes a few milliseconds.
constexpr std::size_t DEFAULT_SEARCH_ROWS = 20000;

// Patterns in the form of wildcard.h, upper case; empty ones match everything. A
// search needs a callsign or a last name whose pattern begins with MIN_FIXED fixed
// characters.
struct StationQuery {
  std::string callsign;
  std::string last_name;
  std::string first_name;
  std::string state;
  std::string zip;
  std::size_t offset = 0;  // matches skipped before the first one given
  std::size_t limit = 50;  // at most this many given
  // The most rows the search may read: the rows its pattern's fixed start selects in
  // the index it walks, or, when every one of them matches, the rows up to the page's
  // end. A row whose station must be read to test a pattern counts STATION_READ_ROWS
  // times. A search that would read more is refused before it reads any.
  std::size_t most_rows = DEFAULT_SEARCH_ROWS;
};
constexpr std::size_t MIN_FIXED = 2;
// A station read by its number for its state, zip or (in a callsign search) names costs
// about what five rows of an index do.
constexpr std::size_t STATION_READ_ROWS = 5;

struct SearchResult {
  std::vector<BookStation> stations;  // by callsign, or by name for a name search
  bool more = false;                  // further matches follow the last one given
  bool too_broad = false;             // refused: it would read more than most_rows
  std::string refusal;                // then why, and what to narrow, in words
  std::size_t most_selected = 0;      // the most rows the start could select
  std::size_t run_rows = 0;           // rows the start selects, counted to most_selected + 1
};

class StationBook {
 public:
  // The callbook of a SAM data directory, read-only; nullptr when it is missing or not
  // a callbook.
  static std::unique_ptr<StationBook> open(const std::string& sam_directory);
  virtual ~StationBook() = default;

  // The release's version stamp, as samdb1.dat's first line gives it.
  virtual const std::string& stamp() const = 0;
  // nullopt when the callsign is not in the callbook or the database fails.
  virtual std::optional<BookStation> find(const std::string& callsign) = 0;
  // nullopt when the query lacks its fixed start or the database fails.
  virtual std::optional<SearchResult> search(const StationQuery& query) = 0;
};

// Whether the query gives a callsign or last name pattern a search can start from.
bool query_has_start(const StationQuery& query);

}  // namespace samapi
