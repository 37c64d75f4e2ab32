// Client of the callbook interface SAMAPI, beside the multiplex it calls: the multiplex
// id, the presence test and the call that carries a request to the interface; the
// buffers are laid out in common/samapi_request.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/multiplex_id.h"
#include "common/samapi_request.h"

namespace samapi {

// The multiplex id: $SAMAPI read as a decimal number when it is 1 to 254, else 0x99.
// Read anew on every call.
std::uint16_t samapi_multiplex_id();

// The presence test under the current multiplex id.
bool samapi_present();

// Sends a request under the multiplex id of the latest presence test (before any, the
// current id, then kept); fills reply (reply_size bytes) and returns its status byte.
std::uint8_t samapi_call(const common::SamapiRequest& request, std::uint8_t* reply, std::size_t reply_size);

}  // namespace samapi
