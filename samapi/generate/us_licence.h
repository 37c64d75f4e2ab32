// One synthetic US amateur licence, rebuilt on demand from the seed and its index, so
// the weekly files and the daily changes to them agree without keeping the whole
// callbook in memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "samapi/generate/us_callsign_space.h"
#include "samapi/generate/us_geography.h"

namespace samapi::generate {

// The day the synthetic weekly file of a week is "as of" (a Sunday; week 0 is
// 2025-12-14, each later week seven days on): every date in it is fixed against this
// day, never against the clock, so a seed always gives the same bytes.
std::int32_t weekly_reference_day(std::uint64_t week);

struct PersonName {
  std::string_view first;
  char middle;  // '\0' for none
  std::string_view last;
  std::string_view suffix;  // empty for none
};

struct StreetAddress {
  char street[48];       // zero-terminated; empty with a PO box only
  std::uint32_t po_box;  // 0 for none
  const UsState* state;
  std::uint32_t zip;
  int zip_plus_four;  // -1 for none
  std::string_view town;
};

struct UsLicence {
  std::uint64_t usi;
  UsCallsign call;
  char status;                            // A active, C cancelled, E expired
  bool vanity;                            // radio service HV instead of HA
  bool club;                              // applicant type B, no operator class, a trustee
  PersonName holder;                      // blank for a club
  std::string_view club_town, club_kind;  // the club's name is "TOWN KIND"
  UsCallsign trustee_call;
  PersonName trustee;
  StreetAddress address;
  char operator_class;  // '\0' for a club
  char previous_class;  // '\0' for none
  bool has_previous_call;
  UsCallsign previous_call;
  char vanity_type;                                // '\0' unless vanity
  std::int32_t grant_day, expiry_day, cancel_day;  // cancel_day -1 when unset
  std::int32_t effective_day, last_action_day;
  std::uint32_t licensee_id;  // 0 for none
  std::uint64_t frn;          // 0 for none
  std::uint64_t file_number;  // 0 for none
  bool flag_n;                // the N that newer header rows carry in field 19
};

class UsLicenceFactory {
 public:
  // records: how many licences the weekly file holds (indices 0 to records - 1); week:
  // which weekly file of the same callsign space, dated weekly_reference_day(week).
  UsLicenceFactory(std::uint64_t seed, std::uint64_t records, std::uint64_t week);

  static std::uint64_t max_records();
  std::int32_t reference_day() const { return reference_; }

  // A licence of the weekly file.
  UsLicence weekly(std::uint64_t index) const;
  // A licence first granted on grant_day, at an index at or beyond the weekly count
  // (each index used once): new in a daily file.
  UsLicence granted_later(std::uint64_t index, std::int32_t grant_day) const;
  // The licence moved to a new address on change_day, drawn with the salt given.
  void move_address(UsLicence& licence, std::uint64_t salt, std::int32_t change_day) const;

 private:
  enum class Role { active, expired, cancelled, club, pair_old, pair_new };

  Role role_of(std::uint64_t index) const;
  bool pair_starts_at(std::uint64_t index) const;
  UsLicence individual(std::uint64_t index, bool vanity) const;
  PersonName person(std::uint64_t person_key) const;
  StreetAddress address(RandomStream& random, const UsState& state) const;
  UsCallsign own_call(std::uint64_t index, bool vanity) const;
  void fill_identifiers(UsLicence& licence, std::uint64_t index) const;

  std::uint64_t seed_;
  std::uint64_t records_;
  std::int32_t reference_;
  UsCallsignSpace calls_;
};

}  // namespace samapi::generate
