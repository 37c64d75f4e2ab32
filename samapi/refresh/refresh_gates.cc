// Percentages are compared in whole numbers of rows (a * 100 against b * limit), so a
// limit is never missed by rounding.
#include "samapi/refresh/refresh_gates.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "samapi/import/byte_source.h"
#include "samapi/import/canadian_list.h"
#include "samapi/import/uls_layout.h"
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
  zip_int64_t members = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < members && problem.empty(); ++index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
      problem = file_name(path) + ": member " + std::to_string(index + 1) + " has no readable header (" +
                zip_problem(zip_get_error(archive)) + ")";
  }
  zip_discard(archive);
  if (!problem.empty()) return problem;

  std::string error;
  std::unique_ptr<import::SourceFiles> files = import::open_source_files(path, error);
  if (!files) return error;
  std::vector<char> buffer(1 << 16);
  for (const char* name : {import::hd_layout().file_name, import::am_layout().file_name, import::en_layout().file_name,
                           import::CANADIAN_MEMBER}) {
    if (!files->holds(name)) continue;
    std::unique_ptr<import::ByteSource> member = files->open(name);
    if (!member) return file_name(path) + ": " + name + " cannot be unpacked";
    while (member->read(buffer.data(), buffer.size()) > 0) {
    }
    if (!member->refusal().empty()) return file_name(path) + ": " + name + " " + member->refusal();
    if (member->failed())
      return file_name(path) + ": " + name + " fails its integrity check (" + member->read_error() + ")";
  }
  return "";
}

std::string check_records_kept(const release::ReleaseFacts& stage, const std::optional<release::ReleaseFacts>& live,
                               int min_percent) {
  if (!live || live->records == 0) return "";
  if (stage.records * 100 >= live->records * min_percent) return "";
  return "the new release keeps " + std::to_string(stage.records) + " of the live release's " +
         std::to_string(live->records) + " records (" + std::to_string(stage.records * 100 / live->records) +
         " %, the least allowed is " + std::to_string(min_percent) + " %)";
}

std::string check_rows_rejected(const release::ReleaseFacts& stage, int max_percent) {
  if (stage.rows_rejected * 100 <= stage.rows_read * max_percent) return "";
  return std::to_string(stage.rows_rejected) + " of " + std::to_string(stage.rows_read) +
         " rows read were rejected (more than " + std::to_string(max_percent) + " %)";
}

std::string check_zip_index(const std::string& stage) {
  if (import::zip_index_current(stage)) return "";
  return "korvel left no zip index current for the new release";
}

}  // namespace samapi::refresh
