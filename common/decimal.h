// Numbers taken from text: command-line arguments, configuration lines, zip codes and
// the SAMAPI variable are all read this one way.
#pragma once

#include <cstdint>
#include <string_view>

namespace common {

// Leading white space skipped, an optional sign, decimal digits up to the first
// non-digit; no digits give 0. The value wraps as a 32-bit two's complement number,
// as the 32-bit reading on DOS did. Callers that store 16 bits take the low 16 bits.
std::int32_t read_decimal(std::string_view text);

inline std::int16_t low_16_bits(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

}  // namespace common
