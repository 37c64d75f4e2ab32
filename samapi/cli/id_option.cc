// Parsing of the multiplex id option.
#include "samapi/cli/id_option.h"

#include "common/multiplex_id.h"
#include "platform/console.h"
#include "samapi/engine/registry.h"

namespace samapi {

// Splits a command's words in one pass: each --id takes the word after it as its value, and the
// others keep their order in rest for the calling command to judge. When --id is repeated, the
// last one holds.
std::optional<IdAndRest> take_id_option(const Arguments& args) {
  IdAndRest result{common::SAMAPI_DEFAULT_ID, {}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--id") {
      result.rest.push_back(args[i]);
      continue;
    }
    const std::string value = i + 1 < args.size() ? args[i + 1] : "";
    const std::optional<std::uint16_t> id = common::parse_multiplex_id(value);
    if (!id) {
      platform::error_printf("samapi: --id needs a multiplex id from 1 to 254\n");
      return std::nullopt;
    }
    result.id = *id;
    // Steps over the value, which would otherwise land in rest as well.
    ++i;
  }
  return result;
}

}  // namespace samapi
