// The name comparison the name search walks by. The callbook engine finds names with it
// and the lookup server steps through the name index with it, so the two must agree.
#pragma once

#include <string_view>

namespace common {

// Negative, 0 or positive, comparing characters as unsigned codes. Same length: the
// ordinary comparison. A shorter key is compared, followed by one blank, with as many
// characters of the value (SMITH matches "SMITH JR"). A longer key is compared with the
// value over the key's length, the value's end sorting first.
int compare_name(std::string_view key, std::string_view value);

}  // namespace common
