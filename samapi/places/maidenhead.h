// The Maidenhead locator of a position: the grid square loggers and award programs
// count, six characters (field, square, subsquare) such as FN31pr.
#pragma once

#include <string>

namespace samapi::places {

// Latitude -90 to 90 and longitude -180 to 180 in degrees; the far edges (90, 180)
// belong to the last square. Empty text for a position outside those ranges.
std::string maidenhead_grid(double latitude, double longitude);

}  // namespace samapi::places
