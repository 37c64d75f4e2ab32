// The dialogue state file: its name and the operations that create, load and save its
// record (common/dialogue_state_format.h).
#pragma once

#include <cstddef>

#include "common/dialogue_state_format.h"

namespace server {

using common::DialogueState;
using common::STATE_CALL;
using common::STATE_FIRST_NAME;
using common::STATE_LAST_NAME;
using common::STATE_MENU;
using common::STATE_NAME_MORE;
using common::STATE_ZIP;
using common::STATE_ZIP_MORE;

// The field a state file name is formed in, its terminating NUL included.
constexpr std::size_t STATE_FILE_NAME_BUFFER = 80;

// Forms the state file name from state_path_prefix and the callsign ("-" becomes ".")
// in output (STATE_FILE_NAME_BUFFER bytes). False when the callsign is not a BBS
// callsign (letters, digits, one "-" suffix, at most 9 characters) or the name does not
// fit its field.
bool make_state_file_name(const char* callsign, char* output);

// Writes the first-turn record to the state file name, then prints the version line and
// block 2. A file that cannot be written is reported (name, blocks 19 and 17) and ends
// the run with 0.
void create_dialogue_state(const char* name);

// Reads the record; a file that cannot be opened or is shorter than a record is
// reported as above and ends the run with 0.
void load_dialogue_state(const char* name, DialogueState& state);

// Rewrites the record; failure is reported as above and ends the run with 0.
void save_dialogue_state(const char* name, const DialogueState& state);

}  // namespace server
