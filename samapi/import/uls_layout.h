// The three FCC ULS record layouts the import reads (EN entity, AM amateur, HD licence
// header): their field counts, the checks that tell a sound row from one whose fields
// were shifted by a stray "|", and the free-text fields in which a stray "|" can sit.
// Field indexes here are 0-based (field 1 of the published layout is index 0).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace samapi::import {

using Fields = std::vector<std::string>;

struct UlsLayout {
  const char* record_type;  // "EN", "AM", "HD"
  const char* file_name;    // "EN.dat", ...
  std::size_t field_count;
  // True when the known fields hold what the layout says; fields missing from a short
  // (older) row count as empty.
  bool (*sound)(const Fields& fields);
  // True when the texts agree with each other; used only to choose among repairs.
  bool (*consistent)(const Fields& fields);
  std::vector<std::size_t> text_fields;  // where a stray "|" may have been typed
};

const UlsLayout& en_layout();
const UlsLayout& am_layout();
const UlsLayout& hd_layout();

namespace en {
constexpr std::size_t USI = 1, CALL_SIGN = 4, ENTITY_TYPE = 5, ENTITY_NAME = 7, FIRST_NAME = 8, MI = 9, LAST_NAME = 10,
                      SUFFIX = 11, STREET = 15, CITY = 16, STATE = 17, ZIP = 18, PO_BOX = 19, ATTENTION = 20, FRN = 22,
                      APPLICANT_TYPE = 23;
}
namespace am {
constexpr std::size_t USI = 1, CALL_SIGN = 4, OPERATOR_CLASS = 5, TRUSTEE_CALL_SIGN = 8, PREVIOUS_CALL_SIGN = 15,
                      PREVIOUS_OPERATOR_CLASS = 16, TRUSTEE_NAME = 17;
}
namespace hd {
constexpr std::size_t USI = 1, CALL_SIGN = 4, LICENSE_STATUS = 5, GRANT_DATE = 7, EXPIRED_DATE = 8,
                      LAST_ACTION_DATE = 43;
}

// The field, or an empty text when the row is shorter.
std::string_view field(const Fields& fields, std::size_t index);

}  // namespace samapi::import
