// Little-endian loads and stores over byte buffers. Every fixed-layout record of the
// suite is encoded and decoded field by field through these, never by casting memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace common {

inline std::uint16_t load_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::int16_t load_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(load_u16(p)); }
inline std::uint32_t load_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t load_i32(const std::uint8_t* p) { return static_cast<std::int32_t>(load_u32(p)); }

inline void store_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void store_i16(std::uint8_t* p, std::int16_t v) { store_u16(p, static_cast<std::uint16_t>(v)); }
inline void store_u32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void store_i32(std::uint8_t* p, std::int32_t v) { store_u32(p, static_cast<std::uint32_t>(v)); }

// Copies a NUL-terminated text of a fixed-width field (width bytes, at most width - 1
// characters) into dest, which has room for width bytes; a field without a terminator
// is cut at width - 1 characters. Bytes after the terminator are not copied.
inline void load_text(char* dest, const std::uint8_t* field, std::size_t width) {
  std::size_t n = 0;
  while (n + 1 < width && field[n] != 0) {
    dest[n] = static_cast<char>(field[n]);
    ++n;
  }
  dest[n] = '\0';
}

// Stores text into a fixed-width field: at most width - 1 characters, then zero bytes
// to the end of the field.
inline void store_text(std::uint8_t* field, const char* text, std::size_t width) {
  std::size_t n = 0;
  while (n + 1 < width && text[n] != '\0') {
    field[n] = static_cast<std::uint8_t>(text[n]);
    ++n;
  }
  std::memset(field + n, 0, width - n);
}

}  // namespace common
