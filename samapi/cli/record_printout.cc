// Labelled lines for a reply, as "label: value".
#include "samapi/cli/record_printout.h"

#include "platform/console.h"

namespace samapi {

void print_status(std::uint8_t status) { platform::console_printf("status: %u\n", status); }

void print_record(const common::CallbookRecord& r) {
  platform::console_printf("record number: %d\n", static_cast<int>(r.record_number));
  platform::console_printf("name position: %d\n", static_cast<int>(r.name_position));
  platform::console_printf("name group: %d\n", static_cast<int>(r.name_group));
  platform::console_printf("callsign: %s\n", r.callsign);
  platform::console_printf("licence class: %s\n", r.licence_class);
  platform::console_printf("last name: %s\n", r.last_name);
  platform::console_printf("first name: %s\n", r.first_name);
  platform::console_printf("middle initial: %s\n", r.middle_initial);
  platform::console_printf("street: %s\n", r.street);
  platform::console_printf("city: %s\n", r.city);
  platform::console_printf("state: %s\n", r.state);
  platform::console_printf("zip text: %s\n", r.zip_text);
  platform::console_printf("zip code: %d\n", static_cast<int>(r.zip_code));
  platform::console_printf("birth year: %d\n", static_cast<int>(r.birth_year));
  platform::console_printf("note: %s\n", r.note);
}

void print_place(const places::StationPlace& p) {
  if (!p.grid.empty()) platform::console_printf("grid: %s\n", p.grid.c_str());
  if (!p.latitude.empty())
    platform::console_printf("position: %s %s (%s)\n", p.latitude.c_str(), p.longitude.c_str(), p.geoloc.c_str());
  if (!p.county.empty()) platform::console_printf("county: %s (FIPS %s)\n", p.county.c_str(), p.fips.c_str());
  if (p.dxcc != 0) platform::console_printf("dxcc: %s (%d)\n", p.entity.c_str(), p.dxcc);
  if (p.cq_zone != 0) platform::console_printf("zones: CQ %d, ITU %d\n", p.cq_zone, p.itu_zone);
}

}  // namespace samapi
