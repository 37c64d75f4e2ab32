// Checks are deliberately about shape (digits, a letter from a code list, a date),
// never about content, so that real rows pass and shifted rows fail.
#include "samapi/import/uls_layout.h"

#include <algorithm>

#include "common/ascii.h"
#include "samapi/import/uls_date.h"

namespace samapi::import {

namespace {

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), common::is_ascii_digit); }
bool all_letters(std::string_view text) { return std::all_of(text.begin(), text.end(), common::is_ascii_letter); }
bool alphanumeric(std::string_view text) {
  return std::all_of(text.begin(), text.end(), common::is_ascii_letter_or_digit);
}
bool one_of(std::string_view text, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), text) != codes.end();
}
bool date_or_empty(std::string_view text) { return text.empty() || parse_uls_date(text).year != 0; }
bool usi_and_call(const Fields& f, std::size_t usi, std::size_t call) {
  std::string_view call_sign = field(f, call);
  return !field(f, usi).empty() && all_digits(field(f, usi)) && !call_sign.empty() && alphanumeric(call_sign);
}

bool en_sound(const Fields& f) {
  std::string_view zip = field(f, en::ZIP);
  return usi_and_call(f, en::USI, en::CALL_SIGN) &&
         one_of(field(f, en::ENTITY_TYPE), {"L", "CL", "CE", "CR", "CS", "E", "O", "R", "S", ""}) &&
         field(f, en::MI).size() <= 1 && field(f, en::STATE).size() <= 2 && all_letters(field(f, en::STATE)) &&
         zip.size() <= 10 &&
         std::all_of(zip.begin(), zip.end(), [](char c) { return common::is_ascii_digit(c) || c == '-'; }) &&
         all_digits(field(f, 21)) && all_digits(field(f, 22)) && field(f, en::APPLICANT_TYPE).size() <= 1 &&
         all_letters(field(f, en::APPLICANT_TYPE)) && date_or_empty(field(f, 26));
}

// For a person the entity name is built from the name fields, "LAST, FIRST MI".
bool en_consistent(const Fields& f) {
  std::string_view entity = field(f, en::ENTITY_NAME);
  std::string_view last = field(f, en::LAST_NAME);
  std::string_view first = field(f, en::FIRST_NAME);
  if (entity.empty() || last.empty()) return true;
  return entity.substr(0, last.size()) == last && entity.find(first) != std::string_view::npos;
}

bool am_sound(const Fields& f) {
  return usi_and_call(f, am::USI, am::CALL_SIGN) &&
         one_of(field(f, am::OPERATOR_CLASS), {"E", "A", "G", "P", "T", "N", ""}) && field(f, 6).size() <= 1 &&
         all_digits(field(f, 7)) && alphanumeric(field(f, am::PREVIOUS_CALL_SIGN)) && field(f, 16).size() <= 1;
}

bool hd_sound(const Fields& f) {
  return usi_and_call(f, hd::USI, hd::CALL_SIGN) && field(f, hd::LICENSE_STATUS).size() == 1 &&
         all_letters(field(f, hd::LICENSE_STATUS)) && field(f, 6).size() <= 2 && all_letters(field(f, 6)) &&
         date_or_empty(field(f, hd::GRANT_DATE)) && date_or_empty(field(f, hd::EXPIRED_DATE)) &&
         date_or_empty(field(f, 9)) && date_or_empty(field(f, 42)) && date_or_empty(field(f, hd::LAST_ACTION_DATE));
}

bool always(const Fields&) { return true; }

}  // namespace

std::string_view field(const Fields& fields, std::size_t index) {
  return index < fields.size() ? std::string_view(fields[index]) : std::string_view();
}

const UlsLayout& en_layout() {
  static const UlsLayout layout{
      "EN",     "EN.dat",      30,
      en_sound, en_consistent, {en::ENTITY_NAME, en::FIRST_NAME, en::LAST_NAME, en::STREET, en::CITY, 20}};
  return layout;
}

const UlsLayout& am_layout() {
  static const UlsLayout layout{"AM", "AM.dat", 18, am_sound, always, {17}};
  return layout;
}

const UlsLayout& hd_layout() {
  static const UlsLayout layout{"HD", "HD.dat", 59, hd_sound, always, {}};
  return layout;
}

}  // namespace samapi::import
