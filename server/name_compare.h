// The order of the callbook's name index as the name search walks it: a shorter key
// matches a value that continues with a blank, so SMITH finds SMITH JR.
#pragma once

namespace server {

// Negative, 0 or positive. Texts of equal length compare as usual; a shorter key is
// compared, followed by one blank, with as many characters of the value; a longer key
// is compared with the value over the key's length. Character codes are unsigned.
int compare_name(const char* key, const char* value);

}  // namespace server
