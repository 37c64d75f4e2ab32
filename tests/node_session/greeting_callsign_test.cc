// The callsign filled into the greeting of a user without a record, however brevix's
// output is cut into pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/session/greeting_callsign.h"

namespace {

TEST(GreetingCallsign, FillsTheFirstEmptyPairAcrossPieces) {
  struct Row {
    std::vector<std::string> pieces;
    std::string shown;
  };
  const Row rows[] = {
      {{"Hello  (), welcome.\r"}, "Hello  (GB100ABC), welcome.\r"},
      {{"Hello  (", "), welcome.\r"}, "Hello  (GB100ABC), welcome.\r"},
      {{"Hello  (", ""}, "Hello  ("},
      {{"(a) ((", ")) ()"}, "(a) ((GB100ABC)) ()"},
      {{"no pair (", "x)"}, "no pair (x)"},
      {{"ends with (("}, "ends with (("},
  };
  for (const Row& row : rows) {
    session::GreetingCallsign greeting("GB100ABC");
    std::string shown;
    for (const std::string& piece : row.pieces) shown += greeting.fill(piece);
    shown += greeting.rest();
    EXPECT_EQ(shown, row.shown) << ::testing::PrintToString(row.pieces);
  }
}

}  // namespace
