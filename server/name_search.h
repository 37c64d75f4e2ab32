// The name search: last name, first name and middle initial over three turns, walking
// the callbook's name index entry by entry from the position kept in the dialogue state.
#pragma once

#include <cstdint>

#include "server/dialogue_state.h"
#include "server/release_stamp.h"

namespace server {

// 1 and name_position set when the index holds last_name, else 0; name_position then
// names the entry nearest to it, where the nearby-name list starts.
int find_last_name(DialogueState& state);

// 1 and name_position set when the index holds last_name with first_name, else 0.
int find_full_name(DialogueState& state);

// Shows in full the stations from name_position on that match all three keys (1), or
// the list of the last and first name when none does (0).
int show_initial_matches(ReleaseStamp& release_stamp, DialogueState& state);

// At most 15 lines from name_position on: the nearby last names when last_name is
// empty, else the stations of last_name, or of last_name and first_name.
void list_names(DialogueState& state);

// Step the entry held in reply (164 bytes) to its neighbour; the status of the request,
// or -1 when the step would leave positions 1 to the record count (reply unchanged).
int next_name_entry(std::uint8_t* reply);
int previous_name_entry(std::uint8_t* reply);

// With -1 empties the list and returns 0; otherwise 0 when value is already listed,
// else appends it and returns the new number of values.
int seen_list_add(std::int32_t value);

}  // namespace server
