// The process environment, read through the platform seam.
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> get_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
