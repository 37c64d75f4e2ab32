// Reading the SAM date files and turning their two-digit years and days of the year
// into calendar dates.
#include "server/station_dates.h"

#include "common/date_file_format.h"
#include "common/le_bytes.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

namespace server {

namespace {

constexpr int MONTH_LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int current_year() { return platform::local_time_now().year; }

}  // namespace

int read_date_entry(ReleaseStamp& release_stamp, const char* file_name, std::int32_t record_number,
                    std::uint16_t& entry) {
  auto file = release_stamp.open_file_of_release(file_name);
  if (!file) return 0;
  if (!file->seek(common::packed_date_offset(record_number))) return 0;
  std::uint8_t bytes[2];
  if (file->read(bytes, sizeof bytes) != sizeof bytes) return 0;
  entry = common::load_u16(bytes);
  return 1;
}

int read_birth_day(ReleaseStamp& release_stamp, std::int32_t record_number) {
  // A negative record number has no slot; only a damaged callbook could give one.
  if (record_number < 0) return 0;
  auto file = release_stamp.open_file_of_release("\\samdbb.dat");
  if (!file) return 0;
  if (!file->seek(common::birth_day_group_offset(record_number))) return 0;
  std::uint8_t bytes[common::BIRTH_DAY_GROUP_SIZE];
  if (file->read(bytes, sizeof bytes) != sizeof bytes) return 0;
  return common::decode_birth_day(bytes, static_cast<int>(record_number % 8));
}

int is_leap_year(int year) { return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 1 : 0; }

int day_of_year_to_date(int two_digit_year, int day_of_year, int& month, int& day) {
  if (day_of_year < 1) return 0;
  int remaining = day_of_year;
  for (int m = 1; m <= 12; ++m) {
    int length = MONTH_LENGTHS[m - 1] + ((m == 2 && is_leap_year(two_digit_year)) ? 1 : 0);
    if (remaining <= length) {
      month = m;
      day = remaining;
      return 1;
    }
    remaining -= length;
  }
  return 0;
}

int widen_year_forward(int two_digit_year) {
  int year = current_year();
  int century = year / 100;
  return (year % 100 <= two_digit_year ? century : century + 1) * 100 + two_digit_year;
}

int widen_year_back(int two_digit_year) {
  int year = current_year();
  int century = year / 100;
  return (year % 100 >= two_digit_year ? century : century - 1) * 100 + two_digit_year;
}

}  // namespace server
