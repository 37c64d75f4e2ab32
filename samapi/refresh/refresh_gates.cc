// Percentages are compared in whole numbers of rows (a * 100 against b * limit), so a
// limit is never missed by rounding.
#include "samapi/refresh/refresh_gates.h"

#include <zip.h>

#include <vector>

#include "samapi/import/zip_index_state.h"

namespace samapi::refresh {

namespace {

std::string file_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string zip_problem(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  return text;
}

}  // namespace

std::string check_archive_integrity(const std::string& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = file_name(path) + " is not a sound zip archive (" + zip_problem(&error) + ")";
    zip_error_fini(&error);
    return text;
  }
  std::string problem;
  std::vector<char> buffer(1 << 16);
  zip_int64_t members = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < members && problem.empty(); ++index) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), 0);
    zip_file_t* member = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    zip_int64_t got = member == nullptr ? -1 : 0;
    while (got >= 0 && (got = zip_fread(member, buffer.data(), buffer.size())) > 0) {
    }
    if (got < 0) {
      problem = file_name(path) + ": " + (name != nullptr ? name : "a member") + " fails its integrity check (" +
                zip_problem(member != nullptr ? zip_file_get_error(member) : zip_get_error(archive)) + ")";
    }
    if (member != nullptr) zip_fclose(member);
  }
  zip_discard(archive);
  return problem;
}

std::string check_records_kept(const ReleaseFacts& stage, const std::optional<ReleaseFacts>& live, int min_percent) {
  if (!live || live->records == 0) return "";
  if (stage.records * 100 >= live->records * min_percent) return "";
  return "the new release keeps " + std::to_string(stage.records) + " of the live release's " +
         std::to_string(live->records) + " records (" + std::to_string(stage.records * 100 / live->records) +
         " %, the least allowed is " + std::to_string(min_percent) + " %)";
}

std::string check_rows_rejected(const ReleaseFacts& stage, int max_percent) {
  if (stage.rows_rejected * 100 <= stage.rows_read * max_percent) return "";
  return std::to_string(stage.rows_rejected) + " of " + std::to_string(stage.rows_read) +
         " rows read were rejected (more than " + std::to_string(max_percent) + " %)";
}

std::string check_zip_index(const std::string& stage) {
  if (import::zip_index_current(stage)) return "";
  return "korvel left no zip index current for the new release";
}

}  // namespace samapi::refresh
