// Parsing of the multiplex id option.
#include "samapi/cli/id_option.h"

#include "common/decimal.h"
#include "platform/console.h"
#include "samapi/engine/registry.h"

namespace samapi {

std::optional<IdAndRest> take_id_option(const Arguments& args) {
  IdAndRest result{DEFAULT_MULTIPLEX_ID, {}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--id") {
      result.rest.push_back(args[i]);
      continue;
    }
    const std::string value = i + 1 < args.size() ? args[i + 1] : "";
    const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    const std::int32_t id = digits && value.size() <= 3 ? common::read_decimal(value) : 0;
    if (id < 1 || id > 254) {
      platform::error_printf("samapi: --id needs a multiplex id from 1 to 254\n");
      return std::nullopt;
    }
    result.id = static_cast<std::uint16_t>(id);
    ++i;
  }
  return result;
}

}  // namespace samapi
