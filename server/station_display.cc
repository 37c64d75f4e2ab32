// The full display of a station and its one-line form.
#include "server/station_display.h"

#include <cstdio>
#include <cstring>

#include "common/date_file_format.h"
#include "platform/console.h"
#include "samapi/multiplex/samapi_client.h"
#include "server/callbook_request.h"
#include "server/home_bbs.h"
#include "server/message_catalogue.h"
#include "server/station_dates.h"

namespace server {

namespace {

constexpr std::int16_t LABEL_FIRST_MONTH = 1;
constexpr int SPECIAL_GRANT_DAY = 58;
constexpr int SPECIAL_GRANT_YEAR = 81;

void print_date(std::int16_t caption, int two_digit_year, int day_of_year, int (*widen)(int)) {
  int month = 0;
  int day = 0;
  // A day beyond the length of its year names no date; it is left out whole.
  if (!day_of_year_to_date(two_digit_year, day_of_year, month, day)) return;
  print_label_line(caption);
  print_label_line(static_cast<std::int16_t>(LABEL_FIRST_MONTH + month - 1));
  platform::console_printf("%d, %02d\n", day, widen(two_digit_year));
}

void print_dates(ReleaseStamp& release_stamp, const common::CallbookRecord& record) {
  std::uint16_t entry = 0;
  if (read_date_entry(release_stamp, "\\samdbx.dat", record.record_number, entry) &&
      common::packed_date_day(entry) != 0) {
    print_date(LABEL_EXPIRY_DATE, common::packed_date_year(entry), common::packed_date_day(entry), widen_year_forward);
  }
  if (read_date_entry(release_stamp, "\\samdbi.dat", record.record_number, entry)) {
    int day = common::packed_date_day(entry);
    int year = common::packed_date_year(entry);
    if (day == SPECIAL_GRANT_DAY && year == SPECIAL_GRANT_YEAR) {
      print_message_block(BLOCK_SPECIAL_GRANT_DATE);
    } else if (day != 0) {
      print_date(LABEL_GRANT_DATE, year, day, widen_year_back);
    }
  }
  if (std::strcmp(record.licence_class, "C") != 0) {
    int day = read_birth_day(release_stamp, record.record_number);
    if (day != 0) print_date(LABEL_BIRTH_DATE, record.birth_year, day, widen_year_back);
  }
}

}  // namespace

void show_record(ReleaseStamp& release_stamp, const common::CallbookRecord& record) {
  platform::console_printf("\n%s   %s", record.callsign, record.licence_class);
  if (record.note[0] != '\0') platform::console_printf("  (%s)", record.note);
  platform::console_printf("\n%s ", record.first_name);
  if (record.middle_initial[0] != ' ') platform::console_printf("%s ", record.middle_initial);
  platform::console_printf("%s\n", record.last_name);
  platform::console_printf("%s\n", record.street);
  const char* zip = record.zip_text;
  platform::console_printf("%s, %s", record.city, record.state);
  if (record.callsign[0] == 'V' && std::strlen(zip) == 6) {
    // A Canadian postal code shows as two groups of three; the callbook holds neither
    // zip information nor dates for Canadian stations.
    platform::console_printf("  %3.3s %3.3s\n\n", zip, zip + 3);
  } else {
    platform::console_printf("  %s\n\n", zip);
    char information[32];
    if (lookup_zip_information(record.zip_code, information)) {
      print_label_line(LABEL_ZIP_INFORMATION);
      platform::console_printf("%s\n", information);
    }
    print_dates(release_stamp, record);
  }
  print_home_bbs(record.callsign);
}

void show_list_line(const common::CallbookRecord& record) {
  platform::console_printf("%s %s %s %s\n", record.callsign, record.first_name, record.middle_initial,
                           record.last_name);
}

int lookup_zip_information(std::int32_t zip_code, char* output) {
  char zip_text[16];
  std::snprintf(zip_text, sizeof zip_text, "%05ld", static_cast<long>(zip_code));
  zip_text[5] = '\0';
  std::uint8_t reply[common::SAMAPI_ZIP_REPLY_SIZE];
  std::uint8_t status = callbook_request(common::make_zip_lookup_request(zip_text), reply, sizeof reply);
  if (status >= common::REPLY_STATUS_REFUSED) {
    output[0] = '\0';
    return 0;
  }
  std::size_t n = 0;
  while (n < common::REPLY_ZIP_TEXT_LENGTH && reply[common::REPLY_ZIP_TEXT_OFFSET + n] != 0) {
    output[n] = static_cast<char>(reply[common::REPLY_ZIP_TEXT_OFFSET + n]);
    ++n;
  }
  output[n] = '\0';
  return 1;
}

}  // namespace server
