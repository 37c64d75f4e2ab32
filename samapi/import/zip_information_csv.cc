// A line that is not five digits, a comma and a text is rejected and reported.
#include "samapi/import/zip_information_csv.h"

#include <algorithm>

#include "common/ascii.h"
#include "samapi/engine/station_text.h"
#include "samapi/import/byte_source.h"
#include "samapi/import/line_reader.h"

namespace samapi::import {

bool read_zip_information(const std::string& path, ImportReport& report, std::map<std::string, std::string>& texts,
                          std::string& error) {
  std::unique_ptr<ByteSource> source = open_plain_file(path);
  if (!source) {
    error = "cannot open " + path;
    return false;
  }
  FileTally& tally = report.file(path.substr(path.find_last_of("/\\") + 1));
  LineReader lines(*source);
  std::string line;
  while (lines.next(line)) {
    if (line.empty()) continue;
    ++tally.read;
    if (lines.too_long()) {
      report.reject(tally, lines.line_number(), "row longer than " + std::to_string(MAX_LINE_BYTES) + " bytes");
      continue;
    }
    std::size_t comma = line.find(',');
    std::string zip = line.substr(0, comma);
    zip.erase(std::remove(zip.begin(), zip.end(), ' '), zip.end());
    bool digits = zip.size() == 5 && std::all_of(zip.begin(), zip.end(), common::is_ascii_digit);
    if (comma == std::string::npos || !digits) {
      report.reject(tally, lines.line_number(), "not a five-digit zip, a comma and a text");
      continue;
    }
    std::string text = fold_to_ascii_upper(line.substr(comma + 1));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (texts.count(zip) != 0) ImportReport::filter(tally, "zip given again, later line kept");
    else ++tally.used;
    texts[zip] = text;
  }
  if (source->failed()) {
    error = path + ": read error";
    return false;
  }
  return true;
}

}  // namespace samapi::import
