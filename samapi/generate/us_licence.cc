// How a licence is drawn: its role (active, expired, cancelled, club, or one half of a
// callsign held twice), then its holder, address, class and dates. Every draw comes from
// a stream keyed by the seed and the index, in a fixed order.
#include "samapi/generate/us_licence.h"

#include <algorithm>
#include <cstdio>

#include "samapi/generate/civil_date.h"
#include "samapi/generate/us_names.h"

namespace samapi::generate {

namespace {

// Gives each index a role, then builds the licence in two passes: individual draws a complete
// personal licence, and the branch for the role in weekly overwrites what differs. Details, dates
// and identifiers have separate streams, so a new draw in one leaves the others where they were.
// Clubs and the old halves of pairs call weekly on a neighbouring index whose role asks for no
// further one, so the recursion is one level deep. The index is also the callsign slot, which is
// why each may be used only once.
constexpr std::uint64_t DOMAIN_ROLE = 30;
constexpr std::uint64_t DOMAIN_PAIR = 31;
constexpr std::uint64_t DOMAIN_USI = 32;
constexpr std::uint64_t DOMAIN_DETAIL = 33;
constexpr std::uint64_t DOMAIN_IDS = 34;
constexpr std::uint64_t DOMAIN_DATES = 35;
constexpr std::uint64_t DOMAIN_PERSON = 40;
// The salt of a move is added to this number, so it has to stay the highest domain or salted
// streams would run into the others.
constexpr std::uint64_t DOMAIN_MOVE = 60;

// Parts per thousand.
constexpr std::uint32_t PAIR_START_CHANCE = 60;  // on even indices: ~3% of licences
// The three shares are stacked on one draw from 0 to 999 for indices outside a pair: 0 to 19 is a
// club, 20 to 99 expired, 100 to 139 cancelled and the rest active.
constexpr std::uint32_t CLUB_SHARE = 20;
constexpr std::uint32_t EXPIRED_SHARE = 80;
constexpr std::uint32_t CANCELLED_SHARE = 40;
constexpr std::uint32_t VANITY_CHANCE = 150;
constexpr int TRUSTEE_SEARCH = 8;

constexpr const char* STREET_DIRECTIONS[] = {"N ", "S ", "E ", "W "};

constexpr char CLASSES[] = {'E', 'A', 'G', 'P', 'T', 'N'};
// Running totals out of 100 in the order of CLASSES: 23 E, 5 A, 27 G, 2 P, 40 T and 3 N. Both
// lists need one entry for each class.
constexpr std::uint32_t CURRENT_CLASS_CUMULATIVE[] = {23, 28, 55, 57, 97, 100};
constexpr std::uint32_t OLD_CLASS_CUMULATIVE[] = {15, 27, 47, 53, 88, 100};

char draw_class(RandomStream& random, bool old) {
  return CLASSES[random.pick_cumulative(old ? OLD_CLASS_CUMULATIVE : CURRENT_CLASS_CUMULATIVE)];
}

// The class held before an upgrade; none below Technician or Novice.
char previous_class_for(RandomStream& random, char current) {
  switch (current) {
    case 'E': return "GA"[random.below(2)];
    case 'A': return "GN"[random.below(2)];
    case 'G': return "TP"[random.below(2)];
    case 'P': return "NT"[random.below(2)];
    default: return '\0';
  }
}

char draw_vanity_type(RandomStream& random) {
  std::uint32_t draw = random.below(100);
  if (draw < 50) return 'A';
  if (draw < 85) return 'E';
  if (draw < 95) return 'B';
  return 'C';
}

// grant_day must not be after reference, or the unsigned day count wraps. One licence in five gets
// a later effective day, anywhere from the grant to the reference day.
void set_active_dates(UsLicence& licence, RandomStream& random, std::int32_t grant_day, std::int32_t reference) {
  licence.status = 'A';
  licence.grant_day = grant_day;
  licence.expiry_day = add_years(grant_day, 10);
  licence.cancel_day = -1;
  licence.effective_day = grant_day;
  if (random.chance(200)) {
    auto since = static_cast<std::uint32_t>(reference - grant_day);
    licence.effective_day = grant_day + static_cast<std::int32_t>(random.below(since + 1));
  }
  licence.last_action_day = licence.effective_day;
}

}  // namespace

std::int32_t weekly_reference_day(std::uint64_t week) {
  return day_number({2025, 12, 14}) + 7 * static_cast<std::int32_t>(week);
}

// The week enters only through the reference day and keys no stream, so with the same seed and
// records an index keeps its call, holder and address from week to week while its dates move
// along.
UsLicenceFactory::UsLicenceFactory(std::uint64_t seed, std::uint64_t records, std::uint64_t week)
    : seed_(seed), records_(records), reference_(weekly_reference_day(week)), calls_(seed) {}

// Kept below the 13,709,280 sequential calls, which leaves at least 3,709,280 slots for licences
// granted after the weekly file.
std::uint64_t UsLicenceFactory::max_records() { return 10'000'000; }

// Starting only on even indices keeps pairs from overlapping. The parity of this same key later
// decides whether both halves have one holder; of the remainders 0 to 59 half are even, so that
// choice stays at one in two.
bool UsLicenceFactory::pair_starts_at(std::uint64_t index) const {
  return index % 2 == 0 && index + 1 < records_ && derive_key(seed_, DOMAIN_PAIR, index) % 1000 < PAIR_START_CHANCE;
}

UsLicenceFactory::Role UsLicenceFactory::role_of(std::uint64_t index) const {
  if (pair_starts_at(index)) return Role::pair_old;
  if (index % 2 == 1 && pair_starts_at(index - 1)) return Role::pair_new;
  std::uint64_t draw = derive_key(seed_, DOMAIN_ROLE, index) % 1000;
  if (draw < CLUB_SHARE) return Role::club;
  if (draw < CLUB_SHARE + EXPIRED_SHARE) return Role::expired;
  if (draw < CLUB_SHARE + EXPIRED_SHARE + CANCELLED_SHARE) return Role::cancelled;
  return Role::active;
}

// The index serves as the slot in both spaces. From index 1,179,360 on, a vanity licence takes its
// 2x3 call instead, as the vanity space is used up.
UsCallsign UsLicenceFactory::own_call(std::uint64_t index, bool vanity) const {
  if (vanity && index < UsCallsignSpace::vanity_size()) return calls_.vanity(index);
  return calls_.sequential(index);
}

PersonName UsLicenceFactory::person(std::uint64_t person_key) const {
  const UsNames& names = us_names();
  RandomStream random(person_key);
  PersonName name{};
  name.first = names.first_names.pick(random);
  name.middle = random.chance(150) ? '\0' : static_cast<char>('A' + random.below(26));
  name.last = names.surnames.pick(random);
  if (random.chance(20)) name.suffix = names.suffixes.pick(random);
  return name;
}

// Of 1000 addresses about 10 have only a PO box and return early with an empty street, 5 have a
// box and a street, and the others have a street alone.
StreetAddress UsLicenceFactory::address(RandomStream& random, const UsState& state) const {
  const UsNames& names = us_names();
  StreetAddress address{};
  address.state = &state;
  address.zip = pick_zip(random, state, records_);
  address.zip_plus_four = random.chance(150) ? static_cast<int>(random.below(10000)) : -1;
  address.town = town_of_zip(seed_, address.zip, random);
  std::uint32_t kind = random.below(1000);
  if (kind < 10) {
    address.po_box = 1 + random.below(9999);
    return address;
  }
  if (kind < 15) address.po_box = 1 + random.below(9999);
  std::uint32_t number = 1 + (random.chance(500) ? random.below(999) : random.below(19999));
  const char* direction = random.chance(80) ? STREET_DIRECTIONS[random.below(4)] : "";
  std::string_view street = names.street_names.pick(random), type = names.street_types.pick(random);
  // The views need not be zero-terminated, so their sizes are passed as precisions. The longest
  // result from the present lists is 24 characters, and an apartment adds at most 7, which fits
  // the 48 bytes; check this when adding longer names.
  int length =
      std::snprintf(address.street, sizeof address.street, "%u %s%.*s %.*s", number, direction,
                    static_cast<int>(street.size()), street.data(), static_cast<int>(type.size()), type.data());
  if (random.chance(30) && length > 0) {
    std::snprintf(address.street + length, sizeof address.street - static_cast<std::size_t>(length), " APT %u",
                  1 + random.below(99));
  }
  return address;
}

UsLicence UsLicenceFactory::individual(std::uint64_t index, bool vanity) const {
  RandomStream random(derive_key(seed_, DOMAIN_DETAIL, index));
  UsLicence licence{};
  // Steps of three with an offset of 0 to 2 keep the numbers unique and rising: index 5 gets
  // 250015, 250016 or 250017.
  licence.usi = 250000 + index * 3 + derive_key(seed_, DOMAIN_USI, index) % 3;
  licence.call = own_call(index, vanity);
  licence.vanity = vanity;
  licence.holder = person(derive_key(seed_, DOMAIN_PERSON, index));
  // Most holders still live in the call area their sequential call was issued in.
  const UsState& state =
      !vanity && !random.chance(100) ? pick_state_in_district(random, licence.call.district) : pick_state(random);
  licence.address = address(random, state);
  licence.operator_class = draw_class(random, false);
  if (random.chance(350)) licence.previous_class = previous_class_for(random, licence.operator_class);
  if (vanity) {
    licence.vanity_type = draw_vanity_type(random);
    // The sequential call of the same slot is free: it is the call held before.
    licence.has_previous_call = index < UsCallsignSpace::vanity_size();
    if (licence.has_previous_call) licence.previous_call = calls_.sequential(index);
  }
  // The grant is 1 to 3640 days back, and ten years are longer than that, so the licence has not
  // expired on the reference day.
  set_active_dates(licence, random, reference_ - 1 - static_cast<std::int32_t>(random.below(3640)), reference_);
  return licence;
}

// Call this after the dates are final, because flag_n depends on grant_day. A zero marks an
// identifier left out, as happens for about 6, 8 and 20 in 100 licences.
void UsLicenceFactory::fill_identifiers(UsLicence& licence, std::uint64_t index) const {
  RandomStream random(derive_key(seed_, DOMAIN_IDS, index));
  licence.licensee_id = random.chance(60) ? 0 : 1 + random.below(2999999);
  licence.frn = random.chance(80) ? 0 : 1000000 + random.below(8999999);
  licence.file_number = random.chance(200) ? 0 : random.next() % 10'000'000'000ull;
  licence.flag_n = licence.grant_day >= day_number({2018, 1, 1}) && random.chance(700);
}

UsLicence UsLicenceFactory::weekly(std::uint64_t index) const {
  RandomStream random(derive_key(seed_, DOMAIN_DATES, index));
  const std::int32_t reference = reference_;
  UsLicence licence{};
  switch (role_of(index)) {
    case Role::active: licence = individual(index, random.chance(VANITY_CHANCE)); break;
    case Role::expired: {
      licence = individual(index, random.chance(100));
      licence.operator_class = draw_class(random, true);
      licence.status = 'E';
      // Twelve years hold up to three leap days: the expiry must still fall before the
      // weekly's day, or the weekly would be dated after the dailies that follow it.
      licence.grant_day = reference - 365 * 12 - 5 - static_cast<std::int32_t>(random.below(365 * 14));
      licence.expiry_day = add_years(licence.grant_day, 10);
      // The licence turns expired when the two-year grace after expiry runs out.
      licence.cancel_day = add_years(licence.expiry_day, 2) + 1;
      licence.effective_day = licence.grant_day;
      licence.last_action_day = licence.cancel_day;
      break;
    }
    case Role::cancelled: {
      licence = individual(index, random.chance(100));
      licence.operator_class = draw_class(random, true);
      licence.status = 'C';
      licence.grant_day = reference - 30 - static_cast<std::int32_t>(random.below(365 * 25));
      licence.expiry_day = add_years(licence.grant_day, 10);
      // The cancellation falls after the grant and before both the expiry and the day before
      // reference. The shortest case is a grant 30 days back: latest is 29 days after it,
      // span_days is 28, and the cancellation comes 1 to 28 days after the grant.
      std::int32_t latest = std::min(licence.expiry_day, reference - 1);
      auto span_days = static_cast<std::uint32_t>(latest - licence.grant_day - 1);
      licence.cancel_day = licence.grant_day + 1 + static_cast<std::int32_t>(random.below(span_days));
      licence.effective_day = licence.grant_day;
      licence.last_action_day = licence.cancel_day;
      break;
    }
    case Role::club: {
      licence = individual(index, random.chance(300));
      // The bound on index stops the subtraction from wrapping near 0. If no neighbour qualifies,
      // the licence stays an active personal one.
      for (int back = 1; back <= TRUSTEE_SEARCH && static_cast<std::uint64_t>(back) <= index; ++back) {
        Role trustee_role = role_of(index - static_cast<std::uint64_t>(back));
        // Only these two roles give a current licence with a personal holder, and neither looks up
        // another index.
        if (trustee_role != Role::active && trustee_role != Role::pair_new) continue;
        UsLicence trustee = weekly(index - static_cast<std::uint64_t>(back));
        licence.club = true;
        licence.trustee_call = trustee.call;
        licence.trustee = trustee.holder;
        licence.holder = PersonName{};
        licence.club_town = licence.address.town;
        licence.club_kind = us_names().club_patterns.pick(random);
        licence.operator_class = '\0';
        licence.previous_class = '\0';
        if (licence.vanity) licence.vanity_type = 'D';
        break;
      }
      break;
    }
    case Role::pair_new: {
      // Uses the key of the old half's index, so both halves reach the same answer.
      bool same_holder = derive_key(seed_, DOMAIN_PAIR, index - 1) % 2 == 0;
      licence = individual(index, true);
      licence.vanity_type = same_holder ? 'B' : draw_vanity_type(random);
      set_active_dates(licence, random, reference - 1 - static_cast<std::int32_t>(random.below(3000)), reference);
      break;
    }
    case Role::pair_old: {
      // An earlier licence of the same callsign under its own USI: a former holder, or
      // the same holder before the call lapsed and was granted again.
      UsLicence current = weekly(index + 1);
      bool same_holder = derive_key(seed_, DOMAIN_PAIR, index) % 2 == 0;
      licence = individual(index, false);
      // Replaces the call drawn for this index, whose own sequential slot then goes unused.
      licence.call = current.call;
      if (same_holder) licence.holder = current.holder;
      licence.operator_class = draw_class(random, true);
      licence.vanity = random.chance(300);
      if (random.chance(500)) {
        licence.status = 'E';
        // The dates are worked out backwards from the new grant. With a new grant on 2024-06-10
        // and a draw of 9, the cancellation is 2024-05-31, the expiry 2022-05-30 and the grant
        // 2012-05-30, which agrees with the two years and a day of the expired role.
        licence.cancel_day = current.grant_day - 1 - static_cast<std::int32_t>(random.below(60));
        licence.expiry_day = add_years(licence.cancel_day, -2) - 1;
        licence.grant_day = add_years(licence.expiry_day, -10);
      } else {
        licence.status = 'C';
        licence.cancel_day = current.grant_day - 1 - static_cast<std::int32_t>(random.below(400));
        // At most 3029 days before the cancellation, under ten years, so the expiry falls after
        // it.
        licence.grant_day = licence.cancel_day - 30 - static_cast<std::int32_t>(random.below(3000));
        licence.expiry_day = add_years(licence.grant_day, 10);
      }
      licence.effective_day = licence.grant_day;
      licence.last_action_day = licence.cancel_day;
      break;
    }
  }
  fill_identifiers(licence, index);
  return licence;
}

// The index must also stay below sequential_size(), as it selects the call. The dates that
// individual drew are all replaced, and the previous class is cleared because this is a first
// grant.
UsLicence UsLicenceFactory::granted_later(std::uint64_t index, std::int32_t grant_day) const {
  RandomStream random(derive_key(seed_, DOMAIN_DATES, index));
  UsLicence licence = individual(index, random.chance(VANITY_CHANCE));
  licence.previous_class = '\0';
  licence.status = 'A';
  licence.grant_day = licence.effective_day = licence.last_action_day = grant_day;
  licence.expiry_day = add_years(grant_day, 10);
  licence.cancel_day = -1;
  fill_identifiers(licence, index);
  return licence;
}

void UsLicenceFactory::move_address(UsLicence& licence, std::uint64_t salt, std::int32_t change_day) const {
  RandomStream random(derive_key(seed_, DOMAIN_MOVE + salt, licence.usi));
  // The reference points into the static state table, not into the licence, so it survives the
  // overwriting of licence.address. Keying by usi and salt makes the same move give the same
  // address again.
  const UsState& state = random.chance(500) ? *licence.address.state : pick_state(random);
  licence.address = address(random, state);
  licence.effective_day = licence.last_action_day = change_day;
}

}  // namespace samapi::generate
