// Comparing a search key with a name of the callbook's name index.
#include "server/name_compare.h"

#include <cstring>

namespace server {

int compare_name(const char* key, const char* value) {
  std::size_t key_length = std::strlen(key);
  std::size_t value_length = std::strlen(value);
  const auto* k = reinterpret_cast<const unsigned char*>(key);
  const auto* v = reinterpret_cast<const unsigned char*>(value);
  // The count of characters compared; a shorter key gains a blank after its end.
  std::size_t span = key_length;
  if (key_length < value_length) span = key_length + 1;
  for (std::size_t i = 0; i < span; ++i) {
    int key_char = i < key_length ? k[i] : ' ';
    int value_char = i <= value_length ? v[i] : 0;
    if (key_char != value_char) return key_char - value_char;
  }
  return 0;
}

}  // namespace server
