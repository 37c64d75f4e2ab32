// Access to the process environment, kept behind the platform seam.
#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> get_environment(const char* name);

}  // namespace platform
