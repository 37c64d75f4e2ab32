// The registry of loaded callbooks: which SAM data directory answers under which
// multiplex id. A text file of "ID DIRECTORY" lines at $SAMAPI_REGISTRY, by default
// /var/lib/samapi/samapi.conf (read from /etc/samapi.conf while only that one exists).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace samapi {

// Where load and unload write the registry.
std::string registry_path();

// Where the registry is read from: registry_path(), or the former default while only
// that exists.
std::string registry_read_path();

struct RegistryContents {
  std::map<std::uint16_t, std::string> entries;
  std::vector<int> unparsed_lines;  // numbers of the lines that are no "ID DIRECTORY"
};

// The entries and the lines that could not be read as one; an unreadable registry
// reads as empty.
RegistryContents read_registry_lines();

// The directory registered for an id, or nullopt.
std::optional<std::string> registered_directory(std::uint16_t id);

// All entries; an unreadable registry reads as empty.
std::map<std::uint16_t, std::string> read_registry();

// Rewrites the registry atomically; false on failure.
bool write_registry(const std::map<std::uint16_t, std::string>& entries);

// The same, into a registry of another path (a private one for a program started with
// $SAMAPI_REGISTRY pointing at it).
bool write_registry_file(const std::string& path, const std::map<std::uint16_t, std::string>& entries);

}  // namespace samapi
