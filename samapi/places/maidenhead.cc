// Each pair of characters divides what the previous pair left: fields of 20 by 10
// degrees (A-R), squares of 2 by 1 degrees (0-9), subsquares of 5 by 2.5 minutes (a-x).
// The position is shifted to be counted from the south pole and the antimeridian, so
// southern and western positions need no sign handling.
#include "samapi/places/maidenhead.h"

#include <algorithm>
#include <cmath>

namespace samapi::places {

namespace {

// The units of 1/24 degree of latitude (or 1/12 of longitude) from the start, kept just
// inside the last subsquare at the far edge.
long subsquares(double degrees_from_start, double per_degree, long last) {
  return std::min(static_cast<long>(std::floor(degrees_from_start * per_degree)), last);
}

}  // namespace

std::string maidenhead_grid(double latitude, double longitude) {
  if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180)) return "";
  const long x = subsquares(longitude + 180, 12, 18 * 10 * 24 - 1);
  const long y = subsquares(latitude + 90, 24, 18 * 10 * 24 - 1);
  std::string grid(6, ' ');
  grid[0] = static_cast<char>('A' + x / 240);
  grid[1] = static_cast<char>('A' + y / 240);
  grid[2] = static_cast<char>('0' + x / 24 % 10);
  grid[3] = static_cast<char>('0' + y / 24 % 10);
  grid[4] = static_cast<char>('a' + x % 24);
  grid[5] = static_cast<char>('a' + y % 24);
  return grid;
}

}  // namespace samapi::places
