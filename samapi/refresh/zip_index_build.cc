// korvel runs in the stage with a registry of its own naming the stage under the id;
// its report of its two passes goes to /dev/null, its errors to the refresh's standard error.
#include "samapi/refresh/zip_index_build.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/child_process.h"
#include "platform/os_calls.h"
#include "samapi/engine/registry.h"

namespace samapi::refresh {

namespace {

std::string own_directory() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

}  // namespace

bool run_zip_index_build(const std::string& stage, std::uint16_t id, const std::string& scratch_directory,
                         std::string& error) {
  std::error_code ec;
  const std::string stage_path = std::filesystem::absolute(stage, ec).lexically_normal().string();
  const std::string korvel = own_directory() + "/korvel";
  if (access(korvel.c_str(), X_OK) != 0) {
    error = "cannot run " + korvel + ": " + std::strerror(errno);
    return false;
  }
  std::string registry = scratch_directory + "/.registry-XXXXXX";
  int registry_fd = platform::os_calls().mkostemp(registry.data(), O_CLOEXEC);
  if (registry_fd < 0) {
    error = "cannot create a registry in " + scratch_directory + ": " + std::strerror(errno);
    return false;
  }
  // The unique name is reserved here; the registry's own writer then replaces it.
  platform::os_calls().close(registry_fd);
  if (!write_registry_file(registry, {{id, stage_path}})) {
    platform::os_calls().unlink(registry.c_str());
    error = "cannot write the registry " + registry;
    return false;
  }

  platform::ChildCommand command;
  command.argv = {korvel, stage_path};
  command.working_directory = stage_path;
  command.environment = platform::environment_with({{"SAMAPI", std::to_string(id)}, {"SAMAPI_REGISTRY", registry}});
  command.output = platform::ChildStream::null;
  platform::ChildProcess child;
  int spawned = child.start(command);
  bool ran = spawned == 0;
  if (ran) {
    ran = child.wait() >= 0;
    if (!ran) error = "korvel was ended by a signal";
  } else {
    error = "cannot run " + korvel + ": " + std::strerror(spawned);
  }
  platform::os_calls().unlink(registry.c_str());
  return ran;
}

}  // namespace samapi::refresh
