// The fixed station mix of the benchmarks.
#include "bench/support/synthetic_stations.h"

#include <cstdio>
#include <string>

namespace bench_support {

std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

namespace {

// Distinct callsigns of at most six characters: a K, N or W prefix with an optional
// second letter, a digit and a three-letter suffix.
std::string callsign_for(std::uint64_t i) {
  std::string call(1, "KNW"[i % 3]);
  i /= 3;
  if (i % 27 != 0) call += static_cast<char>('A' + i % 27 - 1);
  i /= 27;
  call += static_cast<char>('0' + i % 10);
  i /= 10;
  for (int k = 0; k < 3; ++k, i /= 26) call += static_cast<char>('A' + i % 26);
  return call;
}

std::string syllables(std::uint64_t r, int count) {
  static const char* const PARTS[] = {"SMI", "TH",  "JOHN", "SON", "WIL", "LI",  "AMS", "BRO", "WN",  "JO",
                                      "NES", "MIL", "LER",  "DA",  "VIS", "GAR", "CIA", "MAR", "TIN", "EZ"};
  std::string text;
  for (int k = 0; k < count; ++k, r /= 20) text += PARTS[r % 20];
  return text;
}

}  // namespace

samapi::StationEntry synthetic_station(std::uint64_t i) {
  const std::uint64_t r = mix(i);
  samapi::StationEntry s;
  // Spread the callsigns over the whole space so that the writer sees them unsorted.
  s.callsign = callsign_for((i * 7919) % 14'236'560);
  s.licence_class = std::string(1, "EAGPTN"[r % 6]);
  s.last_name = syllables(r >> 8, 2 + static_cast<int>(r % 2));
  if (r % 50 == 0) s.last_name += " JR";
  s.first_name = syllables(r >> 24, 1 + static_cast<int>((r >> 4) % 2));
  s.middle_initial = (r >> 40) % 3 == 0 ? "" : std::string(1, static_cast<char>('A' + (r >> 44) % 26));
  s.street = std::to_string(1 + (r >> 12) % 9999) + " MAIN ST";
  const std::uint64_t zip = (r >> 20) % 40000 + 1000;
  char zip_text[8];
  std::snprintf(zip_text, sizeof zip_text, "%05u", static_cast<unsigned>(zip));
  s.zip_text = zip_text;
  s.city = "CITY " + std::to_string(zip % 5000);
  s.state = "MA";
  s.grant = {1990 + static_cast<int>((r >> 30) % 30), 1 + static_cast<int>((r >> 35) % 12),
             1 + static_cast<int>((r >> 39) % 28)};
  s.expiry = {s.grant.year + 10, s.grant.month, s.grant.day};
  s.birth = {1930 + static_cast<int>((r >> 45) % 70), 1 + static_cast<int>((r >> 50) % 12),
             1 + static_cast<int>((r >> 54) % 28)};
  return s;
}

}  // namespace bench_support
