// Turns the texts of a StationEntry into the texts of a CallbookRecord: folded to
// upper-case ASCII, blanks tidied, cut to their fields; and the zip text and dates into
// the forms the record and the SAM date files carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/callbook_record.h"
#include "samapi/engine/callbook_writer.h"

namespace samapi {

// Upper-case ASCII: accented Latin letters (UTF-8, or Latin-1 bytes that are not UTF-8)
// lose their accents, other non-ASCII characters are dropped, control characters become
// blanks, runs of blanks become one and the ends are trimmed.
std::string fold_to_ascii_upper(std::string_view text);

// At most width - 1 characters (a field of width bytes keeps its terminator), trimmed
// again where the cut leaves a blank at the end.
std::string fit_field(std::string_view folded, std::size_t width);

struct ZipFields {
  std::string text;     // five digits, a six-character Canadian code, or empty
  std::int32_t number;  // the value of the five digits, 0 otherwise
};

// "02134", "02134-1234", "021341234" give 02134; "k1a 0b1" gives K1A0B1. Other texts
// give an empty zip.
ZipFields normalise_zip(std::string_view text);

// The day of the year, 1 to 366, or 0 when the date is none or not a calendar date.
int day_of_year(const CivilDate& date);

// The 16-bit packed date of samdbx.dat and samdbi.dat: day of the year in bits 0-8,
// two-digit year in bits 9-15; 0 for none.
std::uint16_t pack_date(const CivilDate& date);

// The callsign as the record holds it: folded, blanks removed; empty when the station
// cannot be stored (no callsign, or one longer than the record's six characters).
std::string normalise_callsign(std::string_view text);

// The record of a station, with the numbers the writer assigns later left 0.
common::CallbookRecord make_callbook_record(const StationEntry& station);

}  // namespace samapi
