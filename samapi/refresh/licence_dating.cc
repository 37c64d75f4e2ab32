// Reads the rows through the importer's own record reader and its own check of a
// header row, so that rows it would reject do not date the file either: the date must
// be the one the import stamps the release with, or every later refresh would take the
// same weekly for a newer one.
#include "samapi/refresh/licence_dating.h"

#include <algorithm>
#include <memory>

#include "samapi/import/byte_source.h"
#include "samapi/import/import_report.h"
#include "samapi/import/line_reader.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_layout.h"
#include "samapi/import/uls_reader.h"
#include "samapi/import/uls_record_reader.h"

namespace samapi::refresh {

bool date_licence_archive(const std::string& path, LicenceDating& dating, std::string& error) {
  dating = LicenceDating{};
  std::unique_ptr<import::SourceFiles> files = import::open_source_files(path, error);
  if (!files) return false;
  std::unique_ptr<import::ByteSource> source = files->open(import::hd_layout().file_name);
  if (!source) return true;
  import::ImportReport report;
  import::FileTally& tally = report.file(import::hd_layout().file_name);
  import::LineReader lines(*source);
  import::UlsRecordReader reader(lines, import::hd_layout(), report, tally);
  import::Fields fields;
  const std::int32_t latest_action = import::latest_credible_action();
  while (reader.next(fields)) {
    std::uint32_t usi = 0;
    std::string callsign;
    if (import::header_row_rejection(fields, latest_action, usi, callsign) != nullptr) continue;
    std::int32_t action = import::date_key(import::parse_uls_date(import::field(fields, import::hd::LAST_ACTION_DATE)));
    dating.newest_action = std::max(dating.newest_action, action);
  }
  if (source->failed()) {
    error = path + ": HD.dat cannot be read through";
    return false;
  }
  return true;
}

}  // namespace samapi::refresh
