// Decoding refuses what a well-formed client never sends (a "%" without two hex digits,
// bytes that are not UTF-8) rather than guessing at it.
#include "lookupd/query_string.h"

#include <cstdint>

namespace lookupd {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> decode_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  if (!valid_utf8(out)) return std::nullopt;
  return out;
}

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 1, point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 2, point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 3, point = c & 0x07;
    } else {
      return false;
    }
    if (i + length >= text.size()) return false;
    for (std::size_t k = 1; k <= length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and points past U+10FFFF.
    if ((length == 2 && point < 0x800) || (length == 3 && point < 0x10000) || point > 0x10FFFF ||
        (point >= 0xD800 && point <= 0xDFFF))
      return false;
    i += length + 1;
  }
  return true;
}

std::optional<QueryParameters> QueryParameters::parse(std::string_view text) {
  QueryParameters parameters;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("&;", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    if (!item.empty()) {
      const std::size_t equals = item.find('=');
      std::optional<std::string> name = decode_component(item.substr(0, equals));
      std::optional<std::string> value =
          decode_component(equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1));
      if (!name || !value) return std::nullopt;
      parameters.pairs_.emplace_back(std::move(*name), std::move(*value));
    }
    start = end + 1;
  }
  return parameters;
}

std::optional<std::string> QueryParameters::get(std::string_view name) const {
  for (const auto& [key, value] : pairs_) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace lookupd
