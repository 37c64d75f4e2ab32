// Where the zip index builder files a record: the bucket chosen by the first two
// characters of its zip text and the zip value of the whole text. A record is listed
// under zip code 1000 x bucket + (zip value modulo 1000).
#pragma once

#include <cstdint>

namespace zipindex {

constexpr std::int32_t ZIP_BUCKET_COUNT = 100;
constexpr std::int32_t ZIP_CODES_PER_BUCKET = 1000;

struct ZipFiling {
  std::int32_t bucket = 0;  // 0 to 99
  std::int32_t zip = 0;     // never negative
};

// zip_text: the record's zip text, at most six characters. Five digits are filed under
// their own number; a text of fewer digits under what its characters give ("123" under
// 12123, " 1234" under 01234); a text without leading digits under 00000. A minus sign
// before the digits would give a bucket or chain outside the index, so such a text is
// filed under 00000 with the other texts that name no zip code.
ZipFiling file_zip_text(const char* zip_text);

inline std::int32_t listed_zip_code(const ZipFiling& filing) {
  return ZIP_CODES_PER_BUCKET * filing.bucket + filing.zip % ZIP_CODES_PER_BUCKET;
}

}  // namespace zipindex
