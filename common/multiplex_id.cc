// Reading of a multiplex id written in a file or on the command line.
#include "common/multiplex_id.h"

#include "common/decimal.h"

namespace common {

std::optional<std::uint16_t> parse_multiplex_id(std::string_view text) {
  // Nine digits at most keep read_decimal from wrapping into the range.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const std::int32_t id = read_decimal(text);
  if (!is_multiplex_id(id)) return std::nullopt;
  return static_cast<std::uint16_t>(id);
}

}  // namespace common
