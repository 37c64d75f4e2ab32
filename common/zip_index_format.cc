// Header codec of the zip-code index.
#include "common/zip_index_format.h"

namespace common {

void encode_zip_index_header(std::string_view version_stamp, std::uint8_t* header) {
  encode_stamp_header(version_stamp, header);
}

}  // namespace common
