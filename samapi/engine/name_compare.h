// The name comparison the name search walks by, used by the engine to decide whether
// the entry it found matches the key it was given.
#pragma once

#include <string_view>

namespace samapi {

// Negative, 0 or positive, comparing characters as unsigned codes. Same length: the
// ordinary comparison. A shorter key is compared, followed by one blank, with as many
// characters of the value (SMITH matches "SMITH JR"). A longer key is compared with the
// value over the key's length, the value's end sorting first.
int compare_name(std::string_view key, std::string_view value);

}  // namespace samapi
