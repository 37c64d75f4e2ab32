// Row writers over a growing buffer; fields are appended in order, and the unused
// ones are written as the empty fields the FCC files carry.
#include "samapi/generate/uls_rows.h"

#include "samapi/generate/civil_date.h"

namespace samapi::generate {

namespace {

// Turns a UsLicence into one '|'-separated line for each of the EN, AM and HD files. The row
// writers append to the caller's string and keep no state of their own. A field is known only by
// the number of separators before it, so an absent value leaves out its text but never its '|'.
// The helpers for numbers, characters and dates write no separator; the row writer adds it, which
// makes the counts given to append_empty_fields part of the format.
void append_number(std::string& out, std::uint64_t value, int min_digits = 1) {
  // Enough for the largest 64-bit value, which has 20 digits; min_digits must not go beyond that
  // either.
  char digits[20];
  int count = 0;
  do {
    // Digits come out last one first, are padded with zeros at the far end and then copied
    // backwards: 56 with min_digits 4 becomes "0056". The loop runs at least once, so 0 gives "0".
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count < min_digits) digits[count++] = '0';
  while (count > 0) out.push_back(digits[--count]);
}

// After a field's text the first '|' closes that field, so a count of 5 leaves four empty fields
// and stands at the start of the next.
void append_empty_fields(std::string& out, int count) { out.append(static_cast<std::size_t>(count), '|'); }

void append_char_field(std::string& out, char value) {
  if (value != '\0') out.push_back(value);
}

void append_date_field(std::string& out, std::int32_t day) {
  // A negative day means no date and leaves the field empty; day 0 is a real date, 01/01/1970.
  if (day >= 0) append_date(out, day);
}

void append_row_end(std::string& out) { out.append("\r\n"); }

// "FIRST M LAST SUFFIX" (attention line) and "LAST SUFFIX, FIRST M" (trustee name).
void append_name_in_order(std::string& out, const PersonName& name) {
  out.append(name.first);
  if (name.middle != '\0') {
    out.push_back(' ');
    out.push_back(name.middle);
  }
  out.push_back(' ');
  out.append(name.last);
  if (!name.suffix.empty()) {
    out.push_back(' ');
    out.append(name.suffix);
  }
}

// with_suffix is off where the suffix has a field of its own, as in the EN row, and on for the
// trustee in the AM row.
void append_name_last_first(std::string& out, const PersonName& name, bool with_suffix) {
  out.append(name.last);
  if (with_suffix && !name.suffix.empty()) {
    out.push_back(' ');
    out.append(name.suffix);
  }
  out.append(", ");
  out.append(name.first);
  if (name.middle != '\0') {
    out.push_back(' ');
    out.push_back(name.middle);
  }
}

// The first five fields of EN and AM rows, two of them empty. HD rows can't use it, because they
// carry the file number in the third field.
void append_head(std::string& out, const char* type, const UsLicence& licence) {
  out.append(type);
  out.push_back('|');
  append_number(out, licence.usi);
  out.append("|||");
  out.append(licence.call.view());
  out.push_back('|');
}

}  // namespace

void append_en_row(std::string& out, const UsLicence& licence) {
  append_head(out, "EN", licence);
  out.append("L|");
  // An id of 0 means none; otherwise 1234 is written as "L00001234".
  if (licence.licensee_id != 0) {
    out.push_back('L');
    append_number(out, licence.licensee_id, 8);
  }
  out.push_back('|');
  if (licence.club) {
    out.append(licence.club_town);
    out.push_back(' ');
    out.append(licence.club_kind);
    // Has to equal the five separators of the other branch, or the address of a club would land in
    // the wrong columns.
    append_empty_fields(out, 5);  // first, mi, last, suffix come blank for a club
  } else {
    const PersonName& holder = licence.holder;
    append_name_last_first(out, holder, false);
    out.push_back('|');
    out.append(holder.first);
    out.push_back('|');
    append_char_field(out, holder.middle);
    out.push_back('|');
    out.append(holder.last);
    out.push_back('|');
    out.append(holder.suffix);
    out.push_back('|');
  }
  append_empty_fields(out, 3);  // phone, fax, email
  const StreetAddress& address = licence.address;
  out.append(address.street);
  out.push_back('|');
  out.append(address.town);
  out.push_back('|');
  // The state is reached through a pointer, which must be set for every licence written; the AM
  // row reads the district through it too.
  out.append(address.state->code);
  out.push_back('|');
  append_number(out, address.zip, 5);
  // Here absence is a negative number, because 0 is a valid extension. It follows the zip without
  // a hyphen: 1234 and 56 give "012340056".
  if (address.zip_plus_four >= 0) append_number(out, static_cast<std::uint64_t>(address.zip_plus_four), 4);
  out.push_back('|');
  if (address.po_box != 0) append_number(out, address.po_box);
  out.push_back('|');
  if (licence.club) append_name_in_order(out, licence.trustee);
  out.append("|000|");
  if (licence.frn != 0) append_number(out, licence.frn, 10);
  out.push_back('|');
  out.push_back(licence.club ? 'B' : 'I');
  // The letter before is field 24, and six more separators bring the row to 30 fields.
  append_empty_fields(out, 6);
  append_row_end(out);
}

void append_am_row(std::string& out, const UsLicence& licence) {
  append_head(out, "AM", licence);
  append_char_field(out, licence.operator_class);
  out.push_back('|');
  out.push_back(licence.call.group_code);
  out.push_back('|');
  int district = licence.address.state->district;
  // District 0 is written as 10; the others keep their number.
  append_number(out, static_cast<std::uint64_t>(district == 0 ? 10 : district));
  out.push_back('|');
  if (licence.club) out.append(licence.trustee_call.view());
  // The first of the five closes the trustee's call, so fields 10 to 13 are empty and vanity_type
  // lands in field 14.
  append_empty_fields(out, 5);  // trustee indicator to systematic change
  append_char_field(out, licence.vanity_type);
  append_empty_fields(out, 2);
  if (licence.has_previous_call) out.append(licence.previous_call.view());
  out.push_back('|');
  append_char_field(out, licence.previous_class);
  out.push_back('|');
  if (licence.club) append_name_last_first(out, licence.trustee, true);
  append_row_end(out);
}

void append_hd_row(std::string& out, const UsLicence& licence) {
  out.append("HD|");
  append_number(out, licence.usi);
  out.push_back('|');
  if (licence.file_number != 0) append_number(out, licence.file_number, 10);
  out.append("||");
  out.append(licence.call.view());
  out.push_back('|');
  out.push_back(licence.status);
  out.append(licence.vanity ? "|HV|" : "|HA|");
  append_date_field(out, licence.grant_day);
  out.push_back('|');
  append_date_field(out, licence.expiry_day);
  out.push_back('|');
  append_date_field(out, licence.cancel_day);
  // The cancel date is field 10, so nine separators lead to field 19, where the 'N' goes.
  append_empty_fields(out, 9);  // fields 11 to 18
  if (licence.flag_n) out.push_back('N');
  // Leads from field 19 to field 43, the effective date. The separators are written whether or not
  // the 'N' was.
  append_empty_fields(out, 24);  // fields 20 to 42
  append_date_field(out, licence.effective_day);
  out.push_back('|');
  append_date_field(out, licence.last_action_day);
  append_empty_fields(out, 15);  // fields 45 to 59
  append_row_end(out);
}

}  // namespace samapi::generate
