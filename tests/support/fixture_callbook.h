// A small callbook for tests: a SAM data directory written from the stations given and
// registered under a multiplex id in a registry file of the test's own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "samapi/engine/callbook_writer.h"
#include "tests/support/scratch_dir.h"

namespace test_support {

struct FixtureCallbook {
  std::string sam_directory;  // absolute path
  std::string registry_file;  // absolute path
  // SAMAPI_REGISTRY pointing at the registry file, SAMAPI removed.
  std::map<std::string, std::optional<std::string>> environment() const;
};

// Writes the stations into scratch/relative_directory with the given version stamp
// (a line with its line end) and registers it under id. Also sets SAMAPI_REGISTRY in
// the test process itself, so in-process callers reach it through the multiplex call.
FixtureCallbook make_fixture_callbook(const ScratchDir& scratch, const std::string& relative_directory,
                                      const std::vector<samapi::StationEntry>& stations,
                                      const std::string& version_stamp = "TEST 2026-12-20\r\n", std::uint16_t id = 153);

}  // namespace test_support
