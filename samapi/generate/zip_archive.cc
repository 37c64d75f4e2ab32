// The libzip side of packing: deflated members, each stamped with one DOS date so the
// archive does not depend on the clock or the time zone.
#include "samapi/generate/zip_archive.h"

#include <zip.h>

#include "samapi/generate/civil_date.h"

namespace samapi::generate {

namespace {

std::string zip_error_text(zip_t* archive) { return zip_strerror(archive); }

}  // namespace

int write_zip_archive(const std::string& host_path, const std::vector<ZipMember>& members, std::int32_t member_day,
                      std::string& error) {
  int open_error = 0;
  zip_t* archive = zip_open(host_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &open_error);
  if (archive == nullptr) {
    zip_error_t details;
    zip_error_init_with_code(&details, open_error);
    error = "cannot create " + host_path + ": " + zip_error_strerror(&details);
    zip_error_fini(&details);
    return 0;
  }
  CivilDate date = civil_date(member_day);
  auto dos_date = static_cast<zip_uint16_t>(((date.year - 1980) << 9) | (date.month << 5) | date.day);
  const zip_uint16_t dos_time = 4 << 11;  // 04:00, when the weekly file is built
  for (const ZipMember& member : members) {
    zip_source_t* source = member.host_path.empty()
                               ? zip_source_buffer(archive, member.bytes.data(), member.bytes.size(), 0)
                               : zip_source_file(archive, member.host_path.c_str(), 0, -1);
    if (source == nullptr) {
      error =
          "cannot read " + (member.host_path.empty() ? member.name : member.host_path) + ": " + zip_error_text(archive);
      zip_discard(archive);
      return 0;
    }
    zip_int64_t index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      error = "cannot add " + member.name + " to " + host_path + ": " + zip_error_text(archive);
      zip_discard(archive);
      return 0;
    }
    auto member_index = static_cast<zip_uint64_t>(index);
    // The fastest deflate level: the weekly archive of a large callbook is written in
    // seconds, and its size matters less than for a download.
    if (zip_set_file_compression(archive, member_index, ZIP_CM_DEFLATE, 1) != 0 ||
        zip_file_set_dostime(archive, member_index, dos_time, dos_date, 0) != 0) {
      error = "cannot add " + member.name + " to " + host_path + ": " + zip_error_text(archive);
      zip_discard(archive);
      return 0;
    }
  }
  if (zip_close(archive) != 0) {
    error = "cannot write " + host_path + ": " + zip_error_text(archive);
    zip_discard(archive);
    return 0;
  }
  return 1;
}

}  // namespace samapi::generate
