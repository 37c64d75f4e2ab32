// The grid of known places, of the corners and edges of the world and just inside them,
// and nothing for a position that is none.
#include "samapi/places/maidenhead.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using samapi::places::maidenhead_grid;

TEST(MaidenheadGrid, KnownPlacesAndEdges) {
  struct Case {
    double latitude, longitude;
    const char* grid;
  };
  const Case cases[] = {
      {41.7148, -72.7272, "FN31pr"},   // Newington, Connecticut
      {-33.8688, 151.2093, "QF56od"},  // Sydney: south and east
      {-34.6037, -58.3816, "GF05tj"},  // Buenos Aires: south and west
      {0, 0, "JJ00aa"},
      {-0.0001, -0.0001, "II99xx"},  // just south-west of the origin
      {-90, -180, "AA00aa"},
      {90, 180, "RR99xx"},  // the far edges belong to the last subsquare
      {90, -180, "AR09ax"},
      {-90, 180, "RA90xa"},
      {45.0, -75.0, "FN25ma"},  // exactly on a subsquare's corner
  };
  for (const Case& c : cases)
    EXPECT_EQ(maidenhead_grid(c.latitude, c.longitude), c.grid) << c.latitude << " " << c.longitude;
}

TEST(MaidenheadGrid, NoGridOutsideTheWorld) {
  EXPECT_EQ(maidenhead_grid(90.0001, 0), "");
  EXPECT_EQ(maidenhead_grid(-90.0001, 0), "");
  EXPECT_EQ(maidenhead_grid(0, 180.0001), "");
  EXPECT_EQ(maidenhead_grid(0, -180.0001), "");
  EXPECT_EQ(maidenhead_grid(std::nan(""), 0), "");
}

}  // namespace
