// Provinces with their callsign prefixes, postal letters and towns; a station gets a
// province by population, a free call of one of its prefixes, a name from the French
// or English lists, and an address that is now and then missing, as in the real list.
#include "samapi/generate/canada_rows.h"

#include <cstdio>
#include <string_view>

#include "samapi/generate/random_stream.h"
#include "samapi/generate/us_names.h"
#include "samapi/generate/weighted_table.h"

namespace samapi::generate {

namespace {

// Builds rows of the Canadian list from a single seed. append_row opens a random stream for the
// row index and draws from it in a fixed order: province, prefix, names, club or person,
// qualifications, club fields, writing the results to the caller's buffer as it goes. Province and
// prefix also depend on issued_, the count of calls already handed out per prefix, so a row can't
// be rebuilt from its index alone. The lookup tables are function-local statics, built on first
// use and shared by all CanadaRows objects. An added, removed or reordered draw changes what comes
// after it in the row.
constexpr std::uint64_t DOMAIN_ROW = 70;
// Differs from DOMAIN_ROW so that prefix 5 and row 5 get unrelated keys from the same seed.
constexpr std::uint64_t DOMAIN_PREFIX_ORDER = 71;

// Two-letter then three-letter suffixes.
constexpr std::uint32_t SUFFIXES_PER_PREFIX = 26 * 26 + 26 * 26 * 26;

// A prefix is known by its position here: Province::first_prefix, issued_ and suffix_orders_ use
// the same index. An entry inserted in the middle would shift the later provinces onto the wrong
// prefixes, so first_prefix has to be changed with it.
constexpr std::string_view PREFIXES[] = {"VE1", "VA1", "VE2", "VA2", "VE3", "VA3", "VE4", "VA4", "VE5", "VA5", "VE6",
                                         "VA6", "VE7", "VA7", "VE8", "VE9", "VO1", "VO2", "VY0", "VY1", "VY2"};

struct Province {
  std::string_view code;
  // Relative to the sum of all weights, 394: Ontario's 150 gives it about 38% of the rows. It must
  // be above 0, because pick_cumulative needs strictly increasing sums.
  std::uint32_t weight;
  std::uint32_t first_prefix, prefix_count;  // into PREFIXES
  // Possible first letters of the postal code. Neither this nor towns may be empty, since the draw
  // takes a remainder by their size.
  std::string_view postal_letters;
  bool french;  // mostly French names and streets
  std::vector<std::string_view> towns;
};

const std::vector<Province>& provinces() {
  // The order matters beyond the lookup: a province with no calls left hands its stations to the
  // entry after it, and the last entry hands them to the first.
  static const std::vector<Province> table = {
      {"NS", 10, 0, 2, "B", false, {"Halifax", "Dartmouth", "Sydney", "Truro", "Lunenburg", "Antigonish"}},
      {"QC",
       90,
       2,
       2,
       "GHJ",
       true,
       {"Montréal", "Québec", "Laval", "Gatineau", "Sherbrooke", "Trois-Rivières", "Lévis", "Saguenay", "Rimouski",
        "Saint-Jérôme"}},
      {"ON",
       150,
       4,
       2,
       "KLMNP",
       false,
       {"Ottawa", "Toronto", "Hamilton", "London", "Kingston", "Sudbury", "Barrie", "Windsor", "Peterborough",
        "Thunder Bay"}},
      {"MB", 14, 6, 2, "R", false, {"Winnipeg", "Brandon", "Steinbach", "Thompson"}},
      {"SK", 12, 8, 2, "S", false, {"Regina", "Saskatoon", "Moose Jaw", "Prince Albert"}},
      {"AB", 45, 10, 2, "T", false, {"Calgary", "Edmonton", "Red Deer", "Lethbridge", "Medicine Hat"}},
      {"BC", 55, 12, 2, "V", false, {"Vancouver", "Victoria", "Kelowna", "Kamloops", "Nanaimo", "Prince George"}},
      {"NT", 1, 14, 1, "X", false, {"Yellowknife", "Inuvik"}},
      {"NB", 8, 15, 1, "E", false, {"Moncton", "Saint John", "Fredericton", "Edmundston", "Caraquet"}},
      {"NL", 5, 16, 2, "A", false, {"St. John's", "Corner Brook", "Gander", "Labrador City"}},
      {"NU", 1, 18, 1, "X", false, {"Iqaluit", "Rankin Inlet"}},
      {"YT", 1, 19, 1, "Y", false, {"Whitehorse", "Dawson City"}},
      {"PE", 2, 20, 1, "C", false, {"Charlottetown", "Summerside"}},
  };
  return table;
}

const std::vector<std::uint32_t>& province_cumulative() {
  // Running sums in the order of provinces(), so an index picked here is also an index there. They
  // begin 10, 100, 250: a draw of 9 gives NS, 10 gives QC and 100 gives ON.
  static const std::vector<std::uint32_t> cumulative = [] {
    std::vector<std::uint32_t> built;
    std::uint32_t total = 0;
    for (const Province& province : provinces()) built.push_back(total += province.weight);
    return built;
  }();
  return cumulative;
}

struct CanadaNames {
  WeightedTable french_first, french_last, english_first, english_last;
  // The French streets already contain their type ("rue", "chemin"); only the English ones are
  // joined with an entry of street_types.
  WeightedTable french_streets, english_streets, street_types, club_kinds;
};

// The invented US surnames, written in mixed case for the Canadian list.
std::vector<std::string_view> mixed_case_surnames() {
  // The converted strings are kept in a static because the function returns views into them, which
  // must outlive the call.
  static const std::vector<std::string> built = [] {
    std::vector<std::string> names;
    const WeightedTable& upper = us_names().surnames;
    for (std::size_t index = 0; index < upper.size(); ++index) {
      std::string name(upper[index]);
      // Starts at 1 to leave the initial as a capital. The shift is right for 'A' to 'Z' only, so
      // the surnames must hold no spaces, hyphens or lower-case letters.
      for (std::size_t position = 1; position < name.size(); ++position)
        name[position] = static_cast<char>(name[position] - 'A' + 'a');
      names.push_back(name);
    }
    return names;
  }();
  return std::vector<std::string_view>(built.begin(), built.end());
}

const CanadaNames& canada_names() {
  static const CanadaNames names{
      WeightedTable::zipf({"Jean",   "Pierre",        "Michel", "André",  "Claude", "René",   "Gérard",   "Marc-André",
                           "Émile",  "Françoise",     "Hélène", "Jérôme", "Benoît", "Gaétan", "Réjean",   "Lucie",
                           "Sylvie", "Jean-François", "Céline", "Gilles", "Yves",   "Denis",  "Nathalie", "Stéphane"}),
      WeightedTable::zipf({"Tremblay", "Gagnon",   "Roy",      "Côté",     "Bouchard", "Gauthier",
                           "Morin",    "Lavoie",   "Fortin",   "Gagné",    "Ouellet",  "Pelletier",
                           "Bélanger", "Lévesque", "Bergeron", "Leblanc",  "Paquette", "Girard",
                           "Simard",   "Boucher",  "Caron",    "Beaulieu", "Cloutier", "Dubé",
                           "Poirier",  "Fournier", "Lapointe", "Bérubé",   "Paré",     "Thériault"}),
      WeightedTable::zipf({"John",  "David", "Robert", "Michael", "James",   "William", "Susan", "Mary",
                           "Linda", "Karen", "Donald", "Gordon",  "Douglas", "Brian",   "Wayne", "Heather",
                           "Kevin", "Ian",   "Colin",  "Barry",   "Doreen",  "Murray",  "Glen",  "Stuart"}),
      WeightedTable::zipf(mixed_case_surnames()),
      WeightedTable::uniform({"rue Principale", "rue Saint-Jean", "rue des Érables", "chemin du Lac",
                              "boulevard Notre-Dame", "rue de l'Église", "avenue Champlain", "rue Laurier",
                              "chemin de la Rivière", "rue Sainte-Thérèse"}),
      WeightedTable::uniform({"Maple", "Oak", "King", "Queen", "Church", "Victoria", "Elm", "Birch", "Lakeshore",
                              "Wellington", "Spruce", "Hillcrest"}),
      WeightedTable::zipf({"St", "Ave", "Rd", "Dr", "Cres", "Way"}),
      WeightedTable::zipf({"Amateur Radio Club", "Amateur Radio Society", "Repeater Association", "Radio Amateurs",
                           "Emergency Communications Group"}),
  };
  return names;
}

constexpr std::string_view POSTAL_LETTERS = "ABCEGHJKLMNPRSTVWXYZ";  // no D, F, I, O, Q or U

void append_postal_code(std::string& out, RandomStream& random, std::string_view first_letters) {
  // Only this first letter ties the code to the province; the rest is drawn freely. Each draw is a
  // statement of its own, which fixes the order in which the stream is used.
  out.push_back(first_letters[random.below(static_cast<std::uint32_t>(first_letters.size()))]);
  out.push_back(static_cast<char>('0' + random.below(10)));
  out.push_back(POSTAL_LETTERS[random.below(static_cast<std::uint32_t>(POSTAL_LETTERS.size()))]);
  out.push_back(' ');
  out.push_back(static_cast<char>('0' + random.below(10)));
  out.push_back(POSTAL_LETTERS[random.below(static_cast<std::uint32_t>(POSTAL_LETTERS.size()))]);
  out.push_back(static_cast<char>('0' + random.below(10)));
}

void append_street(std::string& out, RandomStream& random, bool french) {
  const CanadaNames& names = canada_names();
  // Room for the longest unsigned value: ten digits, the space and the terminator.
  char number[12];
  std::snprintf(number, sizeof number, "%u ", 1 + random.below(4999));
  out.append(number);
  // A French street is complete as picked, so it takes one draw where an English one takes two.
  if (french) {
    out.append(names.french_streets.pick(random));
    return;
  }
  out.append(names.english_streets.pick(random));
  out.push_back(' ');
  out.append(names.street_types.pick(random));
}

}  // namespace

// Each prefix gets its own key and so its own scattered order of suffixes; with a shared key VE3
// and VA3 would hand out the same suffixes in step. The counts in issued_ start at 0.
CanadaRows::CanadaRows(std::uint64_t seed) : seed_(seed), issued_(std::size(PREFIXES), 0) {
  for (std::size_t prefix = 0; prefix < std::size(PREFIXES); ++prefix)
    suffix_orders_.emplace_back(SUFFIXES_PER_PREFIX, derive_key(seed, DOMAIN_PREFIX_ORDER, prefix));
}

// 21 prefixes with 676 + 17,576 = 18,252 suffixes each make 383,292 calls.
std::uint64_t CanadaRows::max_rows() { return std::size(PREFIXES) * std::uint64_t{SUFFIXES_PER_PREFIX}; }

void CanadaRows::append_header(std::string& out) {
  // The 18 names stand in the order in which append_row writes the fields; change both together.
  out.append(
      "callsign;first_name;surname;address_line;city;prov_cd;postal_code;qual_a;qual_b;qual_c;qual_d;qual_e;"
      "club_name;club_name_2;club_address;club_city;club_prov_cd;club_postal_code\r\n");
}

void CanadaRows::append_row(std::string& out, std::uint64_t index) {
  // A stream per row keeps rows apart: however many draws one row makes, the next starts from its
  // own key.
  RandomStream random(derive_key(seed_, DOMAIN_ROW, index));
  const std::vector<Province>& table = provinces();
  std::size_t province_index = random.pick_cumulative(province_cumulative());
  // A province whose prefixes are used up passes its stations on to the next one.
  std::uint32_t prefix = 0;
  // Tries each province once, starting with the drawn one. As long as the row limit is kept, some
  // prefix still has a call left and the loop ends through the break.
  for (std::size_t tried = 0; tried < table.size(); ++tried) {
    const Province& candidate = table[(province_index + tried) % table.size()];
    // chosen equal to prefix_count means that no free prefix has been found yet. With two prefixes
    // and a first choice of 1, slot 1 is tried and then slot 0, so both are used about equally
    // until one runs out.
    std::uint32_t first_choice = random.below(candidate.prefix_count), chosen = candidate.prefix_count;
    for (std::uint32_t offset = 0; offset < candidate.prefix_count && chosen == candidate.prefix_count; ++offset) {
      std::uint32_t slot = (first_choice + offset) % candidate.prefix_count;
      if (issued_[candidate.first_prefix + slot] < SUFFIXES_PER_PREFIX) chosen = slot;
    }
    if (chosen < candidate.prefix_count) {
      // The province moves along with the prefix, so that names, town and postal code fit the
      // call. From entry 12 of 13 with tried at 2, the result is entry 1.
      province_index = (province_index + tried) % table.size();
      prefix = candidate.first_prefix + chosen;
      break;
    }
  }
  const Province& province = table[province_index];
  const CanadaNames& names = canada_names();

  // The count before this row is the index into the prefix's permutation. It goes up by one for
  // each call and the permutation is one-to-one, so no call is given twice.
  std::uint64_t suffix = suffix_orders_[prefix].apply(issued_[prefix]++);
  out.append(PREFIXES[prefix]);
  // The lowest 676 values are the two-letter suffixes, read as two base-26 digits: 27 becomes
  // "BB".
  if (suffix < 26 * 26) {
    out.push_back(static_cast<char>('A' + suffix / 26));
    out.push_back(static_cast<char>('A' + suffix % 26));
  } else {
    // Rebased so that the three-letter suffixes start at 0: 676 becomes "AAA", and the highest
    // value, 18,251, becomes 17,575 and so "ZZZ".
    suffix -= 26 * 26;
    out.push_back(static_cast<char>('A' + suffix / 676));
    out.push_back(static_cast<char>('A' + suffix / 26 % 26));
    out.push_back(static_cast<char>('A' + suffix % 26));
  }
  out.push_back(';');

  // French names go to 85% of the stations in Quebec, 30% in New Brunswick and 4% elsewhere. The
  // same flag later chooses the street and the form of a club's name.
  bool french = province.french ? !random.chance(150) : random.chance(province.code == "NB" ? 300 : 40);
  out.append(french ? names.french_first.pick(random) : names.english_first.pick(random));
  out.push_back(';');
  out.append(french ? names.french_last.pick(random) : names.english_last.pick(random));
  out.push_back(';');

  bool club = random.chance(30);
  // Draws a new town at each call, so a caller that needs the same town twice must keep the
  // result.
  auto town = [&] { return province.towns[random.below(static_cast<std::uint32_t>(province.towns.size()))]; };
  if (club) {
    // A club's own address goes in the club fields; the named person is its trustee.
    out.append(";;;;");
  } else {
    // One person in five has no street and town; the province and postal code are still written.
    if (random.chance(200)) {
      out.append(";;");
    } else {
      append_street(out, random, french);
      out.push_back(';');
      out.append(town());
      out.push_back(';');
    }
    out.append(province.code);
    out.push_back(';');
    append_postal_code(out, random, province.postal_letters);
    out.push_back(';');
  }

  bool basic = random.chance(920), morse_5 = random.chance(300);
  // morse_12 is drawn only for holders of morse_5, and so comes to about 10% of all rows. A
  // skipped draw shifts the later ones, but only within this row.
  bool morse_12 = morse_5 && random.chance(330), advanced = random.chance(350);
  // Honours needs basic, while advanced is drawn independently of both.
  bool honours = basic && random.chance(250);
  out.append(basic ? "A;" : ";");
  out.append(morse_5 ? "B;" : ";");
  out.append(morse_12 ? "C;" : ";");
  out.append(advanced ? "D;" : ";");
  out.append(honours ? "E;" : ";");

  if (club) {
    // Drawn once and kept, so the club's name and its city field agree.
    std::string_view club_town = town();
    if (french && random.chance(500)) {
      out.append("Club Radio Amateur de ");
      out.append(club_town);
    } else {
      out.append(club_town);
      out.push_back(' ');
      out.append(names.club_kinds.pick(random));
    }
    out.push_back(';');
    if (random.chance(200)) out.append("Inc.");
    out.push_back(';');
    append_street(out, random, french);
    out.push_back(';');
    out.append(club_town);
    out.push_back(';');
    out.append(province.code);
    out.push_back(';');
    append_postal_code(out, random, province.postal_letters);
  } else {
    // Six empty club fields need five separators, as the last field has none after it. Both
    // branches thus end with 17 separators in the row.
    out.append(";;;;;");
  }
  out.append("\r\n");
}

}  // namespace samapi::generate
