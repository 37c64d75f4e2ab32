// How long a request's body is, as RFC 9112 lets a server be sure of it: one
// Content-Length, or Transfer-Encoding ending in chunked, never both. Any other request
// is refused and its connection closed, since what follows could not be told apart
// from a next request (the root of request smuggling behind a proxy).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lookupd/answer.h"

namespace lookupd {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The refusal a request's header fields call for (400, or 501 for a transfer coding
// other than chunked), or nothing when its framing is sound.
std::optional<Answer> framing_refusal(const HeaderFields& fields);

}  // namespace lookupd
