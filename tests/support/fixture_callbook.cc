// Fixture callbooks for tests: written with the real callbook writer and registered in
// a registry file inside the test's scratch directory.
#include "tests/support/fixture_callbook.h"

#include <cstdlib>
#include <stdexcept>

#include "samapi/engine/registry.h"

namespace test_support {

std::map<std::string, std::optional<std::string>> FixtureCallbook::environment() const {
  return {{"SAMAPI_REGISTRY", registry_file}, {"SAMAPI", std::nullopt}};
}

FixtureCallbook make_fixture_callbook(const ScratchDir& scratch, const std::string& relative_directory,
                                      const std::vector<samapi::StationEntry>& stations,
                                      const std::string& version_stamp, std::uint16_t id) {
  FixtureCallbook fixture;
  fixture.sam_directory = scratch.at(relative_directory);
  fixture.registry_file = scratch.at("samapi-registry.conf");
  scratch.make_dir(relative_directory);

  std::unique_ptr<samapi::CallbookWriter> writer = samapi::CallbookWriter::create(fixture.sam_directory);
  for (const samapi::StationEntry& station : stations) writer->add_station(station);
  samapi::ReleaseInfo release;
  release.version_stamp = version_stamp;
  std::string error;
  if (!writer->finish(release, error)) throw std::runtime_error("fixture callbook: " + error);

  // Further fixtures in the same scratch directory join the same registry.
  setenv("SAMAPI_REGISTRY", fixture.registry_file.c_str(), 1);
  std::map<std::uint16_t, std::string> entries = samapi::read_registry();
  entries[id] = fixture.sam_directory;
  if (!samapi::write_registry(entries)) throw std::runtime_error("fixture callbook: cannot write the registry");
  return fixture;
}

}  // namespace test_support
