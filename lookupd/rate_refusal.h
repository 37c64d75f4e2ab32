// The answer to a client past its rate: 429 with Retry-After, in the shape of the
// protocol its request speaks, so that a logger shows "try again" and goes on with its
// next lookup instead of failing on an answer it cannot parse.
#pragma once

#include <string>

#include "lookupd/answer.h"

namespace lookupd {

Answer rate_refusal(const std::string& target);

}  // namespace lookupd
