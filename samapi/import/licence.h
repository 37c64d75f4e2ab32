// A licence as the import keeps it between reading the sources and writing the
// callbook: the header facts that decide which licence of a callsign wins, and the
// station texts packed into one string, as the licence store holds them.
#pragma once

#include <cstdint>
#include <string>

#include "samapi/engine/callbook_writer.h"

namespace samapi::import {

struct Licence {
  std::uint32_t usi = 0;
  char status = ' ';       // HD license_status: A active, C, E, L, P, T, X
  std::int32_t grant = 0;  // YYYYMMDD keys, 0 for none
  std::int32_t expiry = 0;
  std::int32_t last_action = 0;
  std::string callsign;
  std::string packed;  // station texts, see pack_station
};

// The texts of a station (class, names, address, note and the texts of its details) in
// one string, and back; the callsign, the USI and the dates are kept apart.
std::string pack_station(const StationEntry& station);
StationEntry unpack_station(const Licence& licence);

}  // namespace samapi::import
