// The filing rule of zip texts, built on the one decimal reading of the suite.
#include "zipindex/zip_filing.h"

#include <cstring>
#include <string_view>

#include "common/decimal.h"

namespace zipindex {

ZipFiling file_zip_text(const char* zip_text) {
  const std::size_t length = strnlen(zip_text, 6);
  const std::string_view text(zip_text, length);
  const std::int32_t bucket = common::read_decimal(text.substr(0, 2));
  const std::int32_t zip = common::read_decimal(text);
  if (bucket < 0 || zip < 0) return ZipFiling{0, 0};
  return ZipFiling{bucket, zip};
}

}  // namespace zipindex
