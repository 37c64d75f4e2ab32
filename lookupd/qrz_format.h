// The QRZ-style answers of /xml/current/ (version 1.34): a <Callsign> and its
// <Session>, one element a line, as DX-cluster software reads them.
#pragma once

#include <optional>
#include <string>

#include "lookupd/answer.h"
#include "lookupd/station_view.h"

namespace lookupd {

// A station (when given) and the session: its key, or the error in its place.
Answer qrz_answer(int status, const std::optional<StationView>& station, const std::string& key,
                  const std::string& error);

}  // namespace lookupd
