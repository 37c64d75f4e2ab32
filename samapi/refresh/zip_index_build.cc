// The child's environment and arguments are built before the spawn; korvel's report of
// its two passes goes to /dev/null, its errors to the refresh's standard error.
#include "samapi/refresh/zip_index_build.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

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
  int registry_fd = mkostemp(registry.data(), O_CLOEXEC);
  if (registry_fd < 0) {
    error = "cannot create a registry in " + scratch_directory + ": " + std::strerror(errno);
    return false;
  }
  const std::string line = std::to_string(id) + " " + stage_path + "\n";
  bool written = write(registry_fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  if (close(registry_fd) != 0 || !written) {
    unlink(registry.c_str());
    error = "cannot write the registry " + registry;
    return false;
  }

  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (!text.starts_with("SAMAPI=") && !text.starts_with("SAMAPI_REGISTRY=")) variables.emplace_back(text);
  }
  variables.push_back("SAMAPI=" + std::to_string(id));
  variables.push_back("SAMAPI_REGISTRY=" + registry);
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  std::string program = korvel, argument = stage_path;
  char* arguments[] = {program.data(), argument.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, stage_path.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawn(&child, korvel.c_str(), &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  bool ran = spawned == 0;
  if (ran) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ran = WIFEXITED(status);
    if (!ran) error = "korvel was killed by signal " + std::to_string(WTERMSIG(status));
  } else {
    error = "cannot run " + korvel + ": " + std::strerror(spawned);
  }
  unlink(registry.c_str());
  return ran;
}

}  // namespace samapi::refresh
