// The three ULS rows of a licence (EN entity, AM amateur, HD header), written in the
// FCC's layout: '|' between fields, no quoting, CR LF at the end.
#pragma once

#include <string>

#include "samapi/generate/us_licence.h"

namespace samapi::generate {

constexpr int EN_FIELDS = 30;
constexpr int AM_FIELDS = 18;
constexpr int HD_FIELDS = 59;

void append_en_row(std::string& out, const UsLicence& licence);
void append_am_row(std::string& out, const UsLicence& licence);
void append_hd_row(std::string& out, const UsLicence& licence);

}  // namespace samapi::generate
