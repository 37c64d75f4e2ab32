// The multiplex interrupt as a call into the embedded callbook engine. The engine of an
// id is looked up in the registry and opened at the first presence test of the id and
// then kept open for the rest of the run, as a resident SAMAPI stayed loaded. A failed
// presence test is not remembered, so a callbook loaded later in the run is found. The
// lookup is made again when $SAMAPI_REGISTRY names another registry file, which is
// what lets one test process reach a fresh fixture callbook under the same id.
#include "samapi/multiplex/multiplex.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "samapi/engine/engine.h"
#include "samapi/engine/registry.h"

namespace samapi {

namespace {

struct LoadedCallbook {
  std::string registry;
  // $SAMAPI_REGISTRY as it read when the registry above was found from it (nullopt:
  // unset). The registry path depends on that variable alone, so while it reads the
  // same a request need not build the path again, which a walk of the callbook would
  // pay for every record.
  std::optional<std::string> registry_variable;
  std::unique_ptr<samapi::Engine> engine;
};

bool reads_the_same(const char* variable, const std::optional<std::string>& kept) {
  return variable == nullptr ? !kept : kept && *kept == variable;
}

std::map<std::uint16_t, LoadedCallbook>& loaded_callbooks() {
  static std::map<std::uint16_t, LoadedCallbook> callbooks;
  return callbooks;
}

samapi::Engine* engine_for(std::uint16_t id) {
  auto& callbooks = loaded_callbooks();
  const char* variable = std::getenv("SAMAPI_REGISTRY");
  auto found = callbooks.find(id);
  if (found != callbooks.end() && reads_the_same(variable, found->second.registry_variable)) {
    return found->second.engine.get();
  }
  std::optional<std::string> kept_variable;
  if (variable != nullptr) kept_variable = variable;
  const std::string registry = samapi::registry_path();
  if (found != callbooks.end() && found->second.registry == registry) {
    found->second.registry_variable = std::move(kept_variable);
    return found->second.engine.get();
  }
  std::optional<std::string> directory = samapi::registered_directory(id);
  if (!directory) return nullptr;
  std::unique_ptr<samapi::Engine> engine = samapi::Engine::open(*directory);
  if (!engine) return nullptr;
  samapi::Engine* opened = engine.get();
  callbooks[id] = LoadedCallbook{registry, std::move(kept_variable), std::move(engine)};
  return opened;
}

}  // namespace

bool multiplex_presence(std::uint16_t id) { return engine_for(id) != nullptr; }

void multiplex_request(std::uint16_t id, const std::uint8_t* request, std::size_t request_size, std::uint8_t* reply,
                       std::size_t reply_size) {
  samapi::Engine* engine = engine_for(id);
  if (engine == nullptr) {
    if (reply != nullptr && reply_size > 0) reply[0] = 255;
    return;
  }
  engine->answer(request, request_size, reply, reply_size);
}

}  // namespace samapi
