// The DOS multiplex interrupt 2Fh by which the callbook interface is reached. Here the
// interrupt is a call into the embedded callbook engine registered for the multiplex id
// (see samapi/engine/registry.h); the request and reply buffers keep their DOS layout
// (common/samapi_request.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace samapi {

// INT 2Fh with AH = id, AL = 0: true when AL came back as 1, that is when a callbook
// is registered for the id and its database opens and passes a quick check. The
// database is opened read-only on first use and kept open for the run.
bool multiplex_presence(std::uint16_t id);

// INT 2Fh with AH = id, AL = 1, DS:SI = request, ES:DI = reply. The reply is filled
// up to reply_size bytes; its byte 0 is the status. An id without a callbook leaves
// a status of 255.
void multiplex_request(std::uint16_t id, const std::uint8_t* request, std::size_t request_size, std::uint8_t* reply,
                       std::size_t reply_size);

}  // namespace samapi
