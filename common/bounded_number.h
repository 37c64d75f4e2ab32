// A whole number as the settings files and the command lines give one: decimal digits
// alone, within the bounds the setting allows. One rule, so that every file takes
// "LANGUAGE=2", "MAX_USERS=5000" and "TIMEOUT_SECONDS=60" alike.
#pragma once

#include <optional>
#include <string_view>

namespace common {

// nullopt for anything but one to nine decimal digits (no sign, no blanks) from lowest
// to highest.
std::optional<int> bounded_number(std::string_view text, int lowest, int highest);

}  // namespace common
