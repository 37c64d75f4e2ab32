// The "--id N" option of the samapi commands that name a multiplex id, and the exit
// codes the commands share: 0 done, 1 not found, 2 a usage error or a failure.
#pragma once

#include <cstdint>
#include <optional>

#include "samapi/commands.h"

namespace samapi {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_NOT_FOUND = 1;
constexpr int EXIT_FAILURE_OR_USAGE = 2;

struct IdAndRest {
  std::uint16_t id;
  Arguments rest;
};

// Takes "--id N" (1 to 254) out of args, the default id when it is absent; nullopt with
// a message on the error stream when N is missing or out of range.
std::optional<IdAndRest> take_id_option(const Arguments& args);

}  // namespace samapi
