// How long a request's body is, as RFC 9112 lets a server be sure of it: one
// Content-Length, or Transfer-Encoding ending in chunked, never both. Any other request
// is refused and its connection closed, since what follows could not be told apart
// from a next request (the root of request smuggling behind a proxy). And how many
// parameters a target carries, counted before the HTTP library splits it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lookupd/answer.h"

namespace lookupd {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The refusal a request's header fields call for (400, or 501 for a transfer coding
// other than chunked), or nothing when its framing is sound.
std::optional<Answer> framing_refusal(const HeaderFields& fields);

// The most parameters a target may carry.
constexpr std::size_t TARGET_PARAMETERS = 512;

// Why a target is refused with 414 (longer than max_bytes, or more parameters than
// TARGET_PARAMETERS, counted as the HTTP library splits it: one for each "&" after
// the "?" and one more), or nothing when it is taken.
std::optional<std::string> target_refusal(std::string_view target, std::size_t max_bytes);

// The whole 414 answer with body, status line first, for writing to the socket ahead
// of the library; it says the connection closes after it.
std::string uri_too_long_bytes(const std::string& body);

}  // namespace lookupd
