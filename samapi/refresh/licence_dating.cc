// Reads the rows through the importer's own record reader, so that rows it would
// reject do not date the file either.
#include "samapi/refresh/licence_dating.h"

#include <algorithm>
#include <memory>

#include "samapi/import/byte_source.h"
#include "samapi/import/import_report.h"
#include "samapi/import/line_reader.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_layout.h"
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
  while (reader.next(fields)) {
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
