// The lookup server's side of every exchange with the callbook interface: a presence
// test before each request, as the interface may be unloaded between two requests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "samapi/multiplex/samapi_client.h"

namespace server {

// Presence test (a failed test ends the run through the failure report), then the
// request; returns the status byte. The caller decides which statuses are fatal.
std::uint8_t callbook_request(const common::SamapiRequest& request, std::uint8_t* reply, std::size_t reply_size);

// As callbook_request, but a status of 2 or more ends the run through the failure report.
std::uint8_t callbook_request_or_fail(const common::SamapiRequest& request, std::uint8_t* reply,
                                      std::size_t reply_size);

// The callbook's record count; the status of the reply is not looked at.
std::int32_t record_count();

}  // namespace server
