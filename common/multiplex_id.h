// The multiplex id under which a callbook answers: the one rule for which numbers are
// ids and which id is meant when none is given, shared by the client, the registry,
// `samapi --id` and refresh.conf's ID.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

constexpr std::uint16_t SAMAPI_DEFAULT_ID = 0x99;  // 153

// 1 to 254: 0 and 255 were never free on DOS's multiplex interrupt.
constexpr bool is_multiplex_id(std::int32_t id) { return id >= 1 && id <= 254; }

// An id written as decimal digits alone (a configuration value, an argument, a registry
// line); nullopt for anything else.
std::optional<std::uint16_t> parse_multiplex_id(std::string_view text);

}  // namespace common
