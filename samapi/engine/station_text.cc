// Text folding and field fitting for the callbook writer.
#include "samapi/engine/station_text.h"

#include <cstring>

#include "common/ascii.h"
#include "common/date_file_format.h"

namespace samapi {

namespace {

// Base letters of U+00C0..U+00FF; "" drops the character (multiplication and division
// signs).
constexpr const char* LATIN1_LETTERS[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E",  "E",  "E", "E", "I", "I", "I", "I", "D",  "N", "O",  "O", "O", "O",
    "O", "",  "O", "U", "U", "U", "U",  "Y", "TH", "SS", "A", "A", "A", "A", "A", "A", "AE", "C", "E",  "E", "E", "E",
    "I", "I", "I", "I", "D", "N", "O",  "O", "O",  "O",  "O", "",  "O", "U", "U", "U", "U",  "Y", "TH", "Y"};

// Base letters of U+0100..U+017F, one per code point.
constexpr const char* LATIN_EXTENDED_A_LETTERS =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(std::char_traits<char>::length(LATIN_EXTENDED_A_LETTERS) == 128);

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

void append_folded_code_point(std::string& out, unsigned code_point) {
  if (code_point >= 0xC0 && code_point <= 0xFF) {
    out += LATIN1_LETTERS[code_point - 0xC0];
  } else if (code_point >= 0x100 && code_point <= 0x17F) {
    out += LATIN_EXTENDED_A_LETTERS[code_point - 0x100];
  } else if (code_point == 0xA0) {
    out += ' ';
  }
}

std::string tidy_blanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string fold_to_ascii_upper(std::string_view text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      folded += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    // A well-formed multi-byte UTF-8 sequence is taken as one code point; any other
    // byte above 0x7F is read as Latin-1.
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    bool well_formed = length != 0 && i + length <= text.size() && c < 0xF5;
    for (std::size_t k = 1; well_formed && k < length; ++k) {
      well_formed = is_continuation(static_cast<unsigned char>(text[i + k]));
    }
    if (well_formed) {
      unsigned code_point = c & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
      append_folded_code_point(folded, code_point);
      i += length;
    } else {
      append_folded_code_point(folded, c);
      ++i;
    }
  }
  for (char& c : folded) c = common::ascii_upper(c);
  return tidy_blanks(folded);
}

std::string fit_field(std::string_view folded, std::size_t width) {
  std::string cut(folded.substr(0, width == 0 ? 0 : width - 1));
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

ZipFields normalise_zip(std::string_view text) {
  std::string compact;
  for (char c : fold_to_ascii_upper(text)) {
    if (c != ' ' && c != '-') compact += c;
  }
  if (compact.size() == 6 && common::is_ascii_upper(compact[0]) && common::is_ascii_digit(compact[1]) &&
      common::is_ascii_upper(compact[2]) && common::is_ascii_digit(compact[3]) && common::is_ascii_upper(compact[4]) &&
      common::is_ascii_digit(compact[5])) {
    return {compact, 0};
  }
  if (compact.size() != 5 && compact.size() != 9) return {"", 0};
  std::int32_t number = 0;
  for (char c : compact) {
    if (!common::is_ascii_digit(c)) return {"", 0};
  }
  for (std::size_t i = 0; i < 5; ++i) number = number * 10 + (compact[i] - '0');
  return {compact.substr(0, 5), number};
}

int day_of_year(const CivilDate& date) {
  if (date.year <= 0 || date.month < 1 || date.month > 12 || date.day < 1) return 0;
  static constexpr int MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  const int month_length = MONTH_DAYS[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  if (date.day > month_length) return 0;
  int day = date.day;
  for (int m = 1; m < date.month; ++m) day += MONTH_DAYS[m - 1] + (m == 2 && leap ? 1 : 0);
  return day;
}

std::uint16_t pack_date(const CivilDate& date) {
  const int day = day_of_year(date);
  if (day == 0) return 0;
  return common::encode_packed_date(date.year % 100, day);
}

std::string normalise_callsign(std::string_view text) {
  std::string callsign;
  for (char c : fold_to_ascii_upper(text)) {
    if (c != ' ') callsign += c;
  }
  if (callsign.size() > 6) return "";
  return callsign;
}

namespace {

void copy_field(char* field, std::size_t width, std::string_view text) {
  const std::string fitted = fit_field(fold_to_ascii_upper(text), width);
  std::memcpy(field, fitted.data(), fitted.size());
  field[fitted.size()] = '\0';
}

}  // namespace

common::CallbookRecord make_callbook_record(const StationEntry& station) {
  common::CallbookRecord record;
  const std::string callsign = normalise_callsign(station.callsign);
  std::memcpy(record.callsign, callsign.data(), callsign.size());
  copy_field(record.licence_class, sizeof record.licence_class, station.licence_class);
  copy_field(record.last_name, sizeof record.last_name, station.last_name);
  copy_field(record.first_name, sizeof record.first_name, station.first_name);
  copy_field(record.middle_initial, sizeof record.middle_initial, station.middle_initial);
  if (record.middle_initial[0] == '\0') std::strcpy(record.middle_initial, " ");
  copy_field(record.street, sizeof record.street, station.street);
  copy_field(record.city, sizeof record.city, station.city);
  copy_field(record.state, sizeof record.state, station.state);
  copy_field(record.note, sizeof record.note, station.note);
  const ZipFields zip = normalise_zip(station.zip_text);
  std::memcpy(record.zip_text, zip.text.data(), zip.text.size());
  record.zip_code = zip.number;
  record.birth_year = static_cast<std::int16_t>(station.birth.year > 0 ? station.birth.year % 100 : 0);
  return record;
}

}  // namespace samapi
