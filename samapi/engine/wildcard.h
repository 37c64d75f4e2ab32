// Callbook search patterns: `*` stands for any run of characters, `?` for one; every
// other character stands for itself. A pattern must begin with a fixed part, which is
// where a search starts in the sorted index.
#pragma once

#include <string>
#include <string_view>

namespace samapi {

// Whether text matches the whole pattern.
bool wildcard_match(std::string_view pattern, std::string_view text);

// The characters before the first `*` or `?`.
std::string_view fixed_prefix(std::string_view pattern);

}  // namespace samapi
