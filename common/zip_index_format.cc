// Header codec of the zip-code index.
#include "common/zip_index_format.h"

#include <cstring>

namespace common {

void encode_zip_index_header(std::string_view version_stamp, std::uint8_t* header) {
  std::memset(header, 0, ZIP_INDEX_HEADER_SIZE);
  std::size_t n = version_stamp.size() < VERSION_STAMP_BUFFER - 1 ? version_stamp.size() : VERSION_STAMP_BUFFER - 1;
  std::memcpy(header, version_stamp.data(), n);
}

}  // namespace common
