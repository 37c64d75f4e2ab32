// Reads the ISED amateur list (amateur_delim.txt, alone or inside amateur_delim.zip):
// a header line, then 18 ";"-separated fields per station, UTF-8, no quoting.
//
// Licence class letters: the list has no class, only qualifications. The callbook
// shows the highest one in a single letter: D Advanced -> "A", else E Basic with
// Honours -> "H", else A Basic -> "B"; the Morse qualifications B and C add nothing,
// and a station with none gets no letter. Club rows -> "C". The list has no dates.
#pragma once

#include <string>

#include "samapi/engine/callbook_writer.h"
#include "samapi/import/import_report.h"
#include "samapi/import/licence_store.h"

namespace samapi::import {

// The member of amateur_delim.zip that holds the list.
constexpr const char* CANADIAN_MEMBER = "amateur_delim.txt";

// Adds the stations to the store (one per callsign, the later row of a callsign given
// twice winning); false with a message when the file cannot be opened or read.
bool read_canadian_list(const std::string& path, ImportReport& report, LicenceStore& store, std::string& error);

// The class letter for the five qualification fields (A to E).
std::string canadian_class(const std::string qualifications[5]);

}  // namespace samapi::import
