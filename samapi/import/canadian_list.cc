// Canadian rows keep their texts as given (a '"' is a literal character there); the
// folding to ASCII takes É to E and ç to C, and the postal code loses its blank.
#include "samapi/import/canadian_list.h"

#include <algorithm>

#include "samapi/engine/station_text.h"
#include "samapi/import/byte_source.h"
#include "samapi/import/line_reader.h"
#include "samapi/import/progress.h"
#include "samapi/import/uls_record_reader.h"

namespace samapi::import {

namespace {

constexpr std::size_t FIELD_COUNT = 18;
enum : std::size_t {
  CALLSIGN,
  FIRST_NAME,
  SURNAME,
  ADDRESS,
  CITY,
  PROVINCE,
  POSTAL_CODE,
  QUAL_A,
  CLUB_NAME = 12,
  CLUB_NAME_2,
  CLUB_ADDRESS,
  CLUB_CITY,
  CLUB_PROVINCE,
  CLUB_POSTAL_CODE
};

std::string at(const Fields& f, std::size_t index) {
  return index < f.size() ? fold_to_ascii_upper(f[index]) : std::string();
}

std::string postal_code(const std::string& folded) {
  std::string code = folded;
  code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
  return code;
}

bool ends_with_zip(const std::string& path) {
  return path.size() >= 4 && (path.ends_with(".zip") || path.ends_with(".ZIP"));
}

}  // namespace

std::string canadian_class(const std::string qualifications[5]) {
  if (!qualifications[3].empty()) return "A";
  if (!qualifications[4].empty()) return "H";
  if (!qualifications[0].empty()) return "B";
  return "";
}

bool read_canadian_list(const std::string& path, ImportReport& report, LicenceStore& store, std::string& error) {
  std::unique_ptr<SourceFiles> archive;
  std::unique_ptr<ByteSource> source;
  if (ends_with_zip(path)) {
    archive = open_source_files(path, error);
    if (!archive) return false;
    source = archive->open(CANADIAN_MEMBER);
    if (!source) {
      error = path + ": holds no " + CANADIAN_MEMBER;
      return false;
    }
  } else {
    source = open_plain_file(path);
    if (!source) {
      error = "cannot open " + path;
      return false;
    }
  }
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  FileTally& tally = report.file(name);
  LineReader lines(*source);
  Progress progress("Reading " + name);
  bool stored = true;
  std::string line;
  Fields f;
  bool header = true;
  while (lines.next(line)) {
    if (header) {  // the column names
      header = false;
      if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
      if (line.starts_with("callsign") || line.starts_with("CALLSIGN")) continue;
    }
    if (line.empty()) continue;
    ++tally.read;
    if ((tally.read & 0x3FFF) == 0) progress.show(lines.bytes_consumed(), lines.total_size());
    if (lines.too_long()) {
      report.reject(tally, lines.line_number(), "row longer than " + std::to_string(MAX_LINE_BYTES) + " bytes");
      continue;
    }
    split_fields(line, ';', f);
    if (f.size() > FIELD_COUNT) {
      report.reject(tally, lines.line_number(), "more than 18 fields (stray ';')");
      continue;
    }
    StationEntry station;
    station.callsign = normalise_callsign(at(f, CALLSIGN));
    if (station.callsign.empty()) {
      report.reject(tally, lines.line_number(), "callsign empty or longer than 6 characters");
      continue;
    }
    std::string club = at(f, CLUB_NAME);
    std::string club_2 = at(f, CLUB_NAME_2);
    std::string qualifications[5];
    for (std::size_t q = 0; q < 5; ++q) {
      qualifications[q] = at(f, QUAL_A + q);
      if (!qualifications[q].empty()) station.details.qualifications += static_cast<char>('A' + q);
    }
    if (!club.empty() || !club_2.empty()) {
      station.last_name = club.empty() ? club_2 : club_2.empty() ? club : club + " " + club_2;
      station.licence_class = "C";
      station.details.applicant_type = "B";
      // A club row's own names are its trustee's.
      const std::string first = at(f, FIRST_NAME), surname = at(f, SURNAME);
      station.details.trustee_name = first.empty() || surname.empty() ? first + surname : first + " " + surname;
    } else {
      station.first_name = at(f, FIRST_NAME);
      station.last_name = at(f, SURNAME);
      station.licence_class = canadian_class(qualifications);
      station.details.applicant_type = "I";
    }
    bool club_address = !station.licence_class.empty() && station.licence_class == "C" &&
                        !(at(f, CLUB_ADDRESS).empty() && at(f, CLUB_CITY).empty());
    station.street = at(f, club_address ? CLUB_ADDRESS : ADDRESS);
    station.city = at(f, club_address ? CLUB_CITY : CITY);
    station.state = at(f, club_address ? CLUB_PROVINCE : PROVINCE);
    station.zip_text = postal_code(at(f, club_address ? CLUB_POSTAL_CODE : POSTAL_CODE));
    if (f.size() < FIELD_COUNT) report.repair(tally, lines.line_number(), "short row, missing fields empty");
    bool replaced = false;
    stored = stored && store.add_canadian(station, replaced);
    if (!replaced) ++tally.used;
    else ImportReport::filter(tally, "callsign given again, later row kept");
  }
  if (!stored) {
    error = store.failure();
    return false;
  }
  if (source->failed()) {
    error = name + ": " + read_failure(*source, lines.line_number());
    return false;
  }
  progress.finish();
  return true;
}

}  // namespace samapi::import
