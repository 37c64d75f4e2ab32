// Small licence files for the import tests: ULS rows built field by field, zip archives
// of them as the FCC publishes, and the records of a built release read back through
// the callbook engine.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/callbook_record.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace import_test {

struct UlsLicenceRows {
  std::string usi, call;
  std::string status = "A";
  std::string grant = "01/15/2020", expiry = "01/15/2030", last_action = "01/15/2020";
  std::string operator_class = "E", previous_call;
  std::string first = "JOHN", mi = "Q", last = "SMITH", suffix;
  std::string street = "1 MAIN ST", city = "SPRINGFIELD", state = "MA", zip = "011011234", po_box;
  std::string applicant_type = "I", entity_name;
  std::string frn, attention, trustee_call, trustee_name, previous_class;
};

// A licence with the defaults above under a USI and callsign.
UlsLicenceRows rows(const std::string& usi, const std::string& call);

std::string hd_row(const UlsLicenceRows& l);
std::string am_row(const UlsLicenceRows& l);
std::string en_row(const UlsLicenceRows& l, const std::string& entity_type = "L");

// HD.dat, AM.dat and EN.dat of the licences, CR LF line ends.
std::map<std::string, std::string> uls_files(const std::vector<UlsLicenceRows>& licences);

void write_zip(const std::string& path, const std::map<std::string, std::string>& members);
void write_files(const test_support::ScratchDir& scratch, const std::string& directory,
                 const std::map<std::string, std::string>& files);

test_support::ProgramResult run_samapi(const std::vector<std::string>& args, const std::string& directory);

// Every record of the release in order of record number.
std::vector<common::CallbookRecord> release_records(const std::string& directory);
const common::CallbookRecord* find_record(const std::vector<common::CallbookRecord>& records, const std::string& call);

// The lines of the account that follow the progress lines.
std::string account_of(const std::string& output);

}  // namespace import_test
