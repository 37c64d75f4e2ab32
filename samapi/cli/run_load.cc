// samapi load and unload: register a SAM data directory under a multiplex id, or remove
// the registration, in the registry file.
#include <filesystem>

#include "platform/console.h"
#include "samapi/cli/id_option.h"
#include "samapi/commands.h"
#include "samapi/engine/engine.h"
#include "samapi/engine/registry.h"

namespace samapi {

namespace {

// Keeps the registry's map of multiplex ids to data directories. Both commands take the id out of
// their arguments first, then read the whole registry, change one entry and write it all back, so
// the other ids keep their directories. Loading stores an absolute path, so the entry does not
// depend on the directory the command was run from.
std::string absolute_directory(const std::string& directory) {
  std::error_code ignored;
  // Normalising works on the text alone and follows no symbolic links: "x/../sam/" under /data
  // becomes "/data/sam/", and the loop below then drops the last slash but leaves a bare "/"
  // alone.
  std::string path = std::filesystem::absolute(directory, ignored).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

int run_load(const Arguments& args) {
  std::optional<IdAndRest> parsed = take_id_option(args);
  if (!parsed) return EXIT_FAILURE_OR_USAGE;
  // A leading "--" is refused so that a mistyped option is not taken for a directory.
  if (parsed->rest.size() != 1 || parsed->rest[0].empty() || parsed->rest[0].rfind("--", 0) == 0) {
    platform::error_write("usage: samapi load [--id N] DIR\n");
    return EXIT_FAILURE_OR_USAGE;
  }
  const std::string directory = absolute_directory(parsed->rest[0]);
  // Opening comes before the registry is read or written, so a directory that does not open leaves
  // the registration as it was.
  if (!Engine::open(directory)) {
    platform::error_printf("samapi: %s holds no callbook that opens\n", directory.c_str());
    return EXIT_FAILURE_OR_USAGE;
  }
  std::map<std::uint16_t, std::string> entries = read_registry();
  // Replaces the directory if the id is already registered.
  entries[parsed->id] = directory;
  if (!write_registry(entries)) {
    platform::error_printf("samapi: cannot write the registry %s\n", registry_path().c_str());
    return EXIT_FAILURE_OR_USAGE;
  }
  platform::console_printf("loaded %s as id %u\n", directory.c_str(), parsed->id);
  return EXIT_DONE;
}

int run_unload(const Arguments& args) {
  std::optional<IdAndRest> parsed = take_id_option(args);
  if (!parsed) return EXIT_FAILURE_OR_USAGE;
  if (!parsed->rest.empty()) {
    platform::error_write("usage: samapi unload [--id N]\n");
    return EXIT_FAILURE_OR_USAGE;
  }
  std::map<std::uint16_t, std::string> entries = read_registry();
  // erase returns 0 for an id that is not there, and the command then ends without rewriting the
  // registry.
  if (entries.erase(parsed->id) == 0) {
    platform::error_printf("samapi: no callbook is loaded as id %u\n", parsed->id);
    return EXIT_NOT_FOUND;
  }
  if (!write_registry(entries)) {
    platform::error_printf("samapi: cannot write the registry %s\n", registry_path().c_str());
    return EXIT_FAILURE_OR_USAGE;
  }
  platform::console_printf("unloaded id %u\n", parsed->id);
  return EXIT_DONE;
}

}  // namespace samapi
