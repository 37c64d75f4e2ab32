// The registry of loaded callbooks: which SAM data directory answers under which
// multiplex id. A text file of "ID DIRECTORY" lines at $SAMAPI_REGISTRY, by default
// /etc/samapi.conf.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace samapi {

constexpr std::uint16_t DEFAULT_MULTIPLEX_ID = 153;

std::string registry_path();

// The directory registered for an id, or nullopt.
std::optional<std::string> registered_directory(std::uint16_t id);

// All entries; an unreadable registry reads as empty.
std::map<std::uint16_t, std::string> read_registry();

// Rewrites the registry atomically; false on failure.
bool write_registry(const std::map<std::uint16_t, std::string>& entries);

}  // namespace samapi
