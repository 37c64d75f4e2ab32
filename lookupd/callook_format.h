// The callook-style answers, GET /CALL/json and GET /CALL/xml: the shape many loggers
// parse, status VALID with the station, INVALID without one, UPDATING while no release
// can be read.
#pragma once

#include <optional>

#include "lookupd/answer.h"
#include "lookupd/station_view.h"

namespace lookupd {

enum class CallookStatus { valid, invalid, updating };

Answer callook_json(CallookStatus status, const std::optional<StationView>& station);
Answer callook_xml(CallookStatus status, const std::optional<StationView>& station);

}  // namespace lookupd
