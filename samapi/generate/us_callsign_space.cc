// Decoding of a space index into a callsign: format first, then prefix, digit and
// suffix letters as mixed-radix digits.
#include "samapi/generate/us_callsign_space.h"

#include "samapi/generate/random_stream.h"

namespace samapi::generate {

namespace {

// Turns a slot number into a callsign without storing a list. A seeded permutation scatters the
// slot over its space, then decode splits the scattered index into suffix, digit and prefix. The
// vanity space lays four formats end to end, and subtracting their sizes in turn finds the format.
// The sizes below therefore fix both the valid slots and the borders between the formats.
constexpr std::uint64_t ONE_LETTER_PREFIXES = 3;   // K, N, W
constexpr std::uint64_t TWO_LETTER_PREFIXES = 90;  // AA-AL, KA-KZ, NA-NZ, WA-WZ
constexpr std::uint64_t KNW_TWO_LETTER_PREFIXES = 78;

constexpr std::uint64_t power_of_26(int exponent) { return exponent == 0 ? 1 : 26 * power_of_26(exponent - 1); }

constexpr std::uint64_t SIZE_1X2 = ONE_LETTER_PREFIXES * 10 * power_of_26(2);
constexpr std::uint64_t SIZE_2X1 = TWO_LETTER_PREFIXES * 10 * power_of_26(1);
constexpr std::uint64_t SIZE_2X2 = TWO_LETTER_PREFIXES * 10 * power_of_26(2);
constexpr std::uint64_t SIZE_1X3 = ONE_LETTER_PREFIXES * 10 * power_of_26(3);
// 78 * 10 * 17576 gives 13,709,280 sequential calls; the four sizes above add up to 1,179,360
// vanity calls.
constexpr std::uint64_t SIZE_2X3 = KNW_TWO_LETTER_PREFIXES * 10 * power_of_26(3);

// Two-letter prefix n: the A block (AA-AL) first, then K, N and W blocks of 26.
void put_two_letter_prefix(char* out, std::uint64_t n) {
  // n runs from 0 to 89: 11 gives AL, 12 gives KA and 89 gives WZ.
  if (n < 12) {
    out[0] = 'A';
    out[1] = static_cast<char>('A' + n);
    return;
  }
  n -= 12;
  out[0] = "KNW"[n / 26];
  out[1] = static_cast<char>('A' + n % 26);
}

UsCallsign decode(std::uint64_t index, int prefix_letters, std::uint64_t prefixes, int suffix_letters,
                  std::uint64_t prefix_offset) {
  UsCallsign call{};
  int length = 0;
  // The suffix is the lowest part of the index. In the 1x2 space 7437 % 676 leaves 1, the suffix
  // AB; the quotient 11 splits into digit 1 and prefix 1, so the call is N1AB.
  std::uint64_t suffix = index % power_of_26(suffix_letters);
  index /= power_of_26(suffix_letters);
  int digit = static_cast<int>(index % 10);
  std::uint64_t prefix = index / 10 % prefixes + prefix_offset;
  if (prefix_letters == 1) {
    call.text[length++] = "KNW"[prefix];
  } else {
    put_two_letter_prefix(call.text, prefix);
    length = 2;
  }
  call.text[length++] = static_cast<char>('0' + digit);
  // Each remainder belongs to the last open letter, so the suffix is filled from right to left.
  for (int position = suffix_letters - 1; position >= 0; --position) {
    call.text[length + position] = static_cast<char>('A' + suffix % 26);
    suffix /= 26;
  }
  length += suffix_letters;
  call.text[length] = '\0';
  call.district = digit;
  if (suffix_letters == 3) call.group_code = prefix_letters == 1 ? 'C' : 'D';
  else if (prefix_letters == 2 && suffix_letters == 2 && call.text[0] != 'A') call.group_code = 'B';
  else call.group_code = 'A';
  return call;
}

}  // namespace

UsCallsignSpace::UsCallsignSpace(std::uint64_t seed)
    : vanity_order_(vanity_size(), derive_key(seed, 11, 0)),
      sequential_order_(sequential_size(), derive_key(seed, 12, 0)) {}

std::uint64_t UsCallsignSpace::vanity_size() { return SIZE_1X2 + SIZE_2X1 + SIZE_2X2 + SIZE_1X3; }
std::uint64_t UsCallsignSpace::sequential_size() { return SIZE_2X3; }

UsCallsign UsCallsignSpace::vanity(std::uint64_t slot) const {
  std::uint64_t index = vanity_order_.apply(slot);
  if (index < SIZE_1X2) return decode(index, 1, ONE_LETTER_PREFIXES, 2, 0);
  index -= SIZE_1X2;
  if (index < SIZE_2X1) return decode(index, 2, TWO_LETTER_PREFIXES, 1, 0);
  index -= SIZE_2X1;
  if (index < SIZE_2X2) return decode(index, 2, TWO_LETTER_PREFIXES, 2, 0);
  index -= SIZE_2X2;
  // The rest is below SIZE_1X3 as long as the slot was below vanity_size().
  return decode(index, 1, ONE_LETTER_PREFIXES, 3, 0);
}

UsCallsign UsCallsignSpace::sequential(std::uint64_t slot) const {
  // The sequential 2x3 calls carry K, N and W prefixes only: skip the A block.
  return decode(sequential_order_.apply(slot), 2, KNW_TWO_LETTER_PREFIXES, 3, 12);
}

}  // namespace samapi::generate
