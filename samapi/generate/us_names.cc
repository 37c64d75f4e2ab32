// The word lists behind the synthetic US names. Surnames are put together from
// syllables so that the list is long and invented; their order, and so which are
// common, is fixed and does not depend on the seed.
#include "samapi/generate/us_names.h"

#include <string>
#include <vector>

namespace samapi::generate {

namespace {

// Supplies the word tables from which holders, streets, towns and clubs are drawn. Surnames are
// joined from two syllable lists in a fixed scattered order, the other tables are written out, and
// build gathers them into one object that us_names creates on first use and then shares. Position
// matters in nearly all of them: a ranked table makes its early entries the common ones, and towns
// are looked up by number. Reordering or resizing a list therefore changes the generated data for
// every seed.
constexpr std::string_view SURNAME_STARTS[] = {"ABER", "ASH", "BAR", "BRAN", "CAL",  "CARR", "DAL",  "DUN",
                                               "EL",   "FAR", "GAL", "HAR",  "HOL",  "KEN",  "LANG", "MAR",
                                               "MOR",  "NEW", "PEN", "RAD",  "SHER", "STAN", "THOR", "WEST"};
// With 24 starts and 16 endings there are 384 pairs.
constexpr std::string_view SURNAME_ENDS[] = {"TON",  "LEY",  "SON", "FORD",  "WOOD", "BY",   "MAN",   "DALE",
                                             "WELL", "MORE", "DEN", "RIDGE", "HAM",  "WICK", "STEAD", "LOW"};

// Returns views into a static vector, so the strings outlive the table made from them. The vector
// is complete before the first view is taken, and nothing changes it afterwards, so no string
// moves under a view.
std::vector<std::string_view> invented_surnames() {
  static const std::vector<std::string> built = [] {
    std::vector<std::string> names;
    // Walk the grid diagonally so that the common names are not all one start.
    constexpr std::size_t starts = std::size(SURNAME_STARTS), ends = std::size(SURNAME_ENDS);
    for (std::size_t step = 0; step < starts * ends; ++step) {
      // The first steps give ABERTON, DUNLEY, LANGSON and STANFORD. Each pair comes up exactly
      // once: from one round of endings to the next the start moves on by 7 * 16 + 1 = 113, which
      // is 17 modulo 24 and shares no factor with 24. Without the step / ends term the move would
      // be 16, and an ending would meet only three starts. If either list changes length, 7 * ends
      // + 1 must still share no factor with starts, or some names repeat and others never appear.
      std::size_t end = step % ends, start = (step / ends + step * 7) % starts;
      names.push_back(std::string(SURNAME_STARTS[start]) + std::string(SURNAME_ENDS[end]));
    }
    return names;
  }();
  return std::vector<std::string_view>(built.begin(), built.end());
}

// The tables are matched to the fields of UsNames by position alone. Two swapped tables would
// still compile and would put, say, street types where street names belong, so keep this order and
// the declaration in step.
UsNames build() {
  // Zipf tables weight entries by rank, so a new word at the front becomes the most common and
  // pushes the others down. The towns are uniform, and town_of_zip picks among them by a key
  // modulo the table size, so adding even one town gives most zips a different one.
  return UsNames{
      WeightedTable::zipf(invented_surnames()),
      WeightedTable::zipf({"JAMES",   "MARY",      "ROBERT",  "PATRICIA", "JOHN",    "LINDA",  "MICHAEL", "BARBARA",
                           "DAVID",   "SUSAN",     "WILLIAM", "KAREN",    "RICHARD", "NANCY",  "JOSEPH",  "LISA",
                           "THOMAS",  "BETTY",     "CHARLES", "SANDRA",   "DANIEL",  "DONNA",  "MARK",    "CAROL",
                           "PAUL",    "RUTH",      "STEVEN",  "SHARON",   "KENNETH", "LAURA",  "GEORGE",  "ANN",
                           "EDWARD",  "HELEN",     "BRIAN",   "DEBORAH",  "RONALD",  "JANET",  "GARY",    "JUDY",
                           "TIMOTHY", "ALICE",     "LARRY",   "JOYCE",    "JEFFREY", "DIANE",  "FRANK",   "GLORIA",
                           "SCOTT",   "EVELYN",    "ERIC",    "JEAN",     "RAYMOND", "CHERYL", "GREGORY", "MILDRED",
                           "HAROLD",  "KATHERINE", "DOUGLAS", "JOAN",     "WALTER",  "MARTHA", "ROGER",   "FRANCES",
                           "DENNIS",  "GRACE",     "JERRY",   "IRENE",    "CARL",    "LOIS",   "ARTHUR",  "ELEANOR",
                           "LLOYD",   "VERNON",    "ELMER",   "WENDELL",  "DALE",    "MARVIN", "CLYDE",   "ORVILLE"}),
      WeightedTable::zipf({"JR", "SR", "III", "II", "IV"}),
      WeightedTable::zipf({"MAIN",    "MAPLE",     "OAK",         "PINE",     "CEDAR",    "ELM",      "PARK",
                           "LAKE",    "HILL",      "WASHINGTON",  "CHURCH",   "WALNUT",   "SPRUCE",   "RIDGE",
                           "MEADOW",  "SUNSET",    "HIGHLAND",    "LINCOLN",  "JACKSON",  "FOREST",   "RIVER",
                           "CHERRY",  "BIRCH",     "WILLOW",      "MILL",     "SPRING",   "VALLEY",   "HICKORY",
                           "DOGWOOD", "ASPEN",     "ORCHARD",     "PROSPECT", "CENTER",   "FRANKLIN", "MADISON",
                           "ADAMS",   "JEFFERSON", "LAUREL",      "MAGNOLIA", "SYCAMORE", "POPLAR",   "CHESTNUT",
                           "HARBOR",  "SCHOOL",    "COUNTY LINE", "FAIRVIEW", "GRANT",    "MONROE",   "QUARRY",
                           "BEACON"}),
      WeightedTable::zipf({"ST", "AVE", "RD", "DR", "LN", "CT", "WAY", "BLVD", "PL", "CIR", "TER", "PKWY"}),
      WeightedTable::uniform(
          {"SPRINGFIELD", "RIVERSIDE",     "FAIRVIEW",     "FRANKLIN",      "GREENVILLE",   "BRISTOL",
           "CLINTON",     "MADISON",       "GEORGETOWN",   "SALEM",         "ARLINGTON",    "ASHLAND",
           "BURLINGTON",  "MANCHESTER",    "OAKDALE",      "MILFORD",       "CLAYTON",      "DAYTON",
           "LEXINGTON",   "MILTON",        "NEWPORT",      "OXFORD",        "WINCHESTER",   "AUBURN",
           "BELMONT",     "CENTERVILLE",   "DOVER",        "HAMILTON",      "HUDSON",       "JACKSON",
           "KINGSTON",    "LANCASTER",     "MARION",       "MOUNT VERNON",  "PLEASANTVIEW", "QUINCY",
           "RICHMOND",    "SHELBY",        "TROY",         "UNION",         "VERNON",       "WARREN",
           "WASHINGTON",  "WAVERLY",       "WOODSTOCK",    "ALBANY",        "BEDFORD",      "CAMDEN",
           "CHESTER",     "CONCORD",       "CUMBERLAND",   "EASTON",        "ELKTON",       "FAIRFIELD",
           "GLENDALE",    "GRAFTON",       "HANOVER",      "HARRISON",      "HIGHLAND",     "JEFFERSON",
           "LAKEWOOD",    "LEBANON",       "LINCOLN",      "MAPLEWOOD",     "MIDDLETOWN",   "MONROE",
           "NORWOOD",     "OAKLAND",       "PRINCETON",    "ROCKPORT",      "SHARON",       "STRATFORD",
           "SUMMIT",      "SUNNYVALE",     "TRENTON",      "WESTFIELD",     "WILTON",       "YORKTOWN",
           "ALDEN",       "BRENTWOOD",     "CEDAR FALLS",  "CLEARWATER",    "COLUMBIA",     "CRESTVIEW",
           "DEERFIELD",   "EDGEWOOD",      "ELMWOOD",      "FOREST HILL",   "GRANITE CITY", "GREENFIELD",
           "HILLSBORO",   "HOPEWELL",      "IRONTON",      "LAKESIDE",      "LIBERTY",      "MAYFIELD",
           "MILLBROOK",   "NEW HAVEN",     "NORTHFIELD",   "OAK RIDGE",     "PINE BLUFF",   "PORTLAND",
           "RED OAK",     "RIDGEWAY",      "ROSEVILLE",    "SILVER SPRING", "STERLING",     "STONEY POINT",
           "TAYLORVILLE", "VALLEY VIEW",   "WALNUT CREEK", "WESTON",        "WHITEHALL",    "WILLOW GROVE",
           "WINDSOR",     "BRIGHTON",      "CANTON",       "DELPHI",        "EUREKA",       "GENEVA",
           "HARMONY",     "JUNCTION CITY", "KENTON",       "LOGAN",         "MORGANTOWN",   "NEWTON",
           "ORANGE",      "PARIS",         "RALEIGH",      "SHELBYVILLE",   "TUSCOLA",      "UTICA",
           "VIENNA",      "WAYNE",         "ZION",         "BLUE SPRINGS",  "CROSS PLAINS", "FALLS CHURCH",
           "HOLLY RIDGE", "LONE PINE",     "NEW BOSTON",   "PORT ALLEN",    "ROCK HILL",    "SAND CREEK",
           "TWIN LAKES",  "WHITE RIVER",   "EL DORADO"}),
      WeightedTable::zipf({"AMATEUR RADIO CLUB", "AMATEUR RADIO SOCIETY", "REPEATER ASSOCIATION", "ARC",
                           "AMATEUR RADIO ASSOCIATION", "RADIO AMATEURS", "CONTEST CLUB", "EMERGENCY RADIO GROUP"}),
  };
}

}  // namespace

// The table is built on the first call, and C++ runs that initialisation once even if several
// threads arrive together. The surname strings are finished during build, before names itself, so
// at exit they are destroyed after it.
const UsNames& us_names() {
  static const UsNames names = build();
  return names;
}

}  // namespace samapi::generate
