// The merge goes through the store's staging tables, looked up by USI: header facts
// and AM facts wait there until the EN row that completes the station.
#include "samapi/import/uls_reader.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "common/ascii.h"
#include "platform/clock.h"
#include "samapi/engine/station_text.h"
#include "samapi/import/line_reader.h"
#include "samapi/import/progress.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_layout.h"
#include "samapi/import/uls_record_reader.h"

namespace samapi::import {

namespace {

const char* const INACTIVE = "inactive licence";
const char* const NO_LICENCE = "of no kept licence";

bool parse_usi(std::string_view text, std::uint32_t& usi) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), usi);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string folded(std::string_view text) { return fold_to_ascii_upper(text); }

// Runs each sound row of one file through handle(fields, line).
template <typename Handler>
bool read_rows(SourceFiles& files, const UlsLayout& layout, const UlsReadOptions& options, ImportReport& report,
               std::string& error, Handler handle) {
  std::unique_ptr<ByteSource> source = files.open(layout.file_name);
  if (!source) return true;
  FileTally& tally = report.file(options.label + layout.file_name);
  LineReader lines(*source);
  UlsRecordReader reader(lines, layout, report, tally);
  Progress progress("Reading " + options.label + layout.file_name);
  Fields fields;
  while (reader.next(fields)) {
    handle(fields, reader.line(), tally);
    if ((tally.read & 0x3FFF) == 0) progress.show(lines.bytes_consumed(), lines.total_size());
  }
  if (source->failed()) {
    error = options.label + layout.file_name + ": " + read_failure(*source, lines.line_number());
    return false;
  }
  progress.finish();
  return true;
}

StationEntry station_from_entity(const Fields& f, const EntityLookup& am_facts) {
  StationEntry station;
  std::string first = folded(field(f, en::FIRST_NAME));
  std::string last = folded(field(f, en::LAST_NAME));
  bool club = field(f, en::APPLICANT_TYPE) == "B" || (first.empty() && last.empty());
  if (club) {
    station.last_name = folded(field(f, en::ENTITY_NAME));
    if (station.last_name.empty()) station.last_name = last.empty() ? first : last;
    station.licence_class = "C";
  } else {
    std::string suffix = folded(field(f, en::SUFFIX));
    station.last_name = suffix.empty() ? last : last + " " + suffix;
    station.first_name = first;
    station.middle_initial = folded(field(f, en::MI));
    if (am_facts.am.operator_class != 0) station.licence_class = std::string(1, am_facts.am.operator_class);
  }
  station.street = folded(field(f, en::STREET));
  std::string po_box = folded(field(f, en::PO_BOX));
  if (station.street.empty() && !po_box.empty())
    station.street = po_box.starts_with("PO BOX") || po_box.starts_with("BOX") ? po_box : "PO BOX " + po_box;
  station.city = folded(field(f, en::CITY));
  station.state = folded(field(f, en::STATE));
  station.zip_text = folded(field(f, en::ZIP)).substr(0, 5);
  if (!am_facts.am.previous_call.empty()) station.note = "EX " + am_facts.am.previous_call;
  StationDetails& details = station.details;
  details.frn = folded(field(f, en::FRN));
  details.applicant_type = folded(field(f, en::APPLICANT_TYPE));
  if (details.applicant_type.empty()) details.applicant_type = club ? "B" : "I";
  details.attention = folded(field(f, en::ATTENTION));
  details.trustee_callsign = am_facts.am.trustee_callsign;
  details.trustee_name = am_facts.am.trustee_name;
  details.previous_callsign = am_facts.am.previous_call;
  details.previous_class = am_facts.am.previous_class;
  return station;
}

}  // namespace

std::int32_t latest_credible_action() {
  const platform::LocalTime now = platform::local_time_now();
  const std::chrono::year_month_day latest{std::chrono::sys_days{std::chrono::year{now.year} / now.month / now.day} +
                                           std::chrono::days{ACTION_DAYS_AHEAD}};
  return date_key(CivilDate{static_cast<int>(latest.year()), static_cast<int>(static_cast<unsigned>(latest.month())),
                            static_cast<int>(static_cast<unsigned>(latest.day()))});
}

const char* header_row_rejection(const Fields& f, std::int32_t latest_action, std::uint32_t& usi,
                                 std::string& callsign) {
  callsign = normalise_callsign(field(f, hd::CALL_SIGN));
  if (!parse_usi(field(f, hd::USI), usi)) return "USI out of range";
  if (callsign.empty()) return "callsign longer than 6 characters";
  const std::int32_t last_action = date_key(parse_uls_date(field(f, hd::LAST_ACTION_DATE)));
  if (last_action > latest_action) return "last action dated in the future";
  const std::int32_t grant = date_key(parse_uls_date(field(f, hd::GRANT_DATE)));
  if (last_action != 0 && last_action < grant) return "last action before the grant";
  return nullptr;
}

bool read_uls_set(SourceFiles& files, const UlsReadOptions& options, ImportReport& report, LicenceStore& store,
                  UlsSet& set, std::string& error) {
  set = UlsSet{};
  bool stored = store.start_set(options.daily);
  // Tallies of the header rows that were kept, so a later duplicate can move one to
  // the filtered side.
  FileTally* hd_tally = nullptr;
  std::int64_t kept_rows = 0;
  const std::int32_t latest_action = latest_credible_action();
  bool ok =
      read_rows(files, hd_layout(), options, report, error, [&](const Fields& f, std::size_t line, FileTally& tally) {
        hd_tally = &tally;
        std::uint32_t usi = 0;
        std::string callsign;
        if (const char* rejection = header_row_rejection(f, latest_action, usi, callsign))
          return report.reject(tally, line, rejection);
        stored = stored && store.add_usi(usi);
        std::int32_t last_action = date_key(parse_uls_date(field(f, hd::LAST_ACTION_DATE)));
        set.newest_action = std::max(set.newest_action, last_action);
        char status = field(f, hd::LICENSE_STATUS)[0];
        status = common::ascii_upper(status);
        if (status != 'A' && !options.include_inactive) return ImportReport::filter(tally, INACTIVE);
        Licence licence;
        licence.usi = usi;
        licence.status = status;
        licence.callsign = callsign;
        licence.grant = date_key(parse_uls_date(field(f, hd::GRANT_DATE)));
        licence.expiry = date_key(parse_uls_date(field(f, hd::EXPIRED_DATE)));
        licence.last_action = last_action;
        stored = stored && store.add_header(licence);
        ++kept_rows;
        ++tally.used;
      });
  if (!ok) return false;
  // A USI given twice keeps its later header row.
  std::int64_t licences = 0;
  stored = stored && store.count_headers(licences);
  if (hd_tally != nullptr && stored && kept_rows != licences) {
    std::int64_t duplicates = kept_rows - licences;
    hd_tally->used -= duplicates;
    ImportReport::filter(*hd_tally, "duplicate USI", duplicates);
  }

  ok = read_rows(files, am_layout(), options, report, error, [&](const Fields& f, std::size_t, FileTally& tally) {
    std::uint32_t usi = 0;
    if (!parse_usi(field(f, am::USI), usi)) return ImportReport::filter(tally, NO_LICENCE);
    std::string_view operator_class = field(f, am::OPERATOR_CLASS);
    AmFacts facts;
    facts.operator_class = operator_class.empty() ? 0 : operator_class[0];
    facts.previous_call = normalise_callsign(field(f, am::PREVIOUS_CALL_SIGN));
    facts.previous_class = folded(field(f, am::PREVIOUS_OPERATOR_CLASS)).substr(0, 1);
    facts.trustee_callsign = normalise_callsign(field(f, am::TRUSTEE_CALL_SIGN));
    facts.trustee_name = folded(field(f, am::TRUSTEE_NAME));
    AmOutcome outcome = AmOutcome::no_licence;
    stored = stored && store.add_am(usi, facts, outcome);
    if (outcome == AmOutcome::no_licence) return ImportReport::filter(tally, NO_LICENCE);
    if (outcome == AmOutcome::duplicate) return ImportReport::filter(tally, "duplicate AM row");
    ++tally.used;
  });
  if (!ok) return false;

  ok = read_rows(files, en_layout(), options, report, error, [&](const Fields& f, std::size_t, FileTally& tally) {
    std::uint32_t usi = 0;
    EntityLookup lookup;
    if (parse_usi(field(f, en::USI), usi)) stored = stored && store.find_for_entity(usi, lookup);
    if (!lookup.licence) return ImportReport::filter(tally, NO_LICENCE);
    std::string_view entity_type = field(f, en::ENTITY_TYPE);
    if (entity_type != "L" && !entity_type.empty()) return ImportReport::filter(tally, "entity not the licensee");
    if (lookup.has_licensee) return ImportReport::filter(tally, "second licensee row");
    stored = stored && store.add_licensee(usi, pack_station(station_from_entity(f, lookup)));
    ++tally.used;
  });
  if (!ok) return false;
  if (!stored || !store.count_set(set.counts)) {
    error = store.failure();
    return false;
  }
  return true;
}

}  // namespace samapi::import
