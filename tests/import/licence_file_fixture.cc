// Fixture builders for the import tests.
#include "tests/import/licence_file_fixture.h"

#include <zip.h>

#include <cstring>
#include <stdexcept>

#include "common/le_bytes.h"
#include "samapi/engine/engine.h"
#include "samapi/multiplex/samapi_client.h"

namespace import_test {

namespace {

// Empty fields keep their place, so n fields always give n - 1 bars: "a", "" and "b" become a||b.
// The parser finds a field by counting bars.
std::string join(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) row += (i ? "|" : "") + fields[i];
  return row;
}

}  // namespace

// Everything but the USI and callsign keeps the default from the struct, which tests rely on when
// they expect values they never set.
UlsLicenceRows rows(const std::string& usi, const std::string& call) {
  UlsLicenceRows l;
  l.usi = usi;
  l.call = call;
  return l;
}

// Indexes count from 0 and the vector has the full width of the record, so unset fields become
// empty ones instead of shortening the row. The last action date fills two neighbouring fields.
std::string hd_row(const UlsLicenceRows& l) {
  std::vector<std::string> f(59);
  f[0] = "HD", f[1] = l.usi, f[4] = l.call, f[5] = l.status, f[6] = "HA", f[7] = l.grant, f[8] = l.expiry;
  f[42] = l.last_action, f[43] = l.last_action;
  return join(f);
}

std::string am_row(const UlsLicenceRows& l) {
  std::vector<std::string> f(18);
  f[0] = "AM", f[1] = l.usi, f[4] = l.call, f[5] = l.operator_class, f[8] = l.trustee_call, f[15] = l.previous_call;
  f[16] = l.previous_class, f[17] = l.trustee_name;
  return join(f);
}

std::string en_row(const UlsLicenceRows& l, const std::string& entity_type) {
  std::vector<std::string> f(30);
  f[0] = "EN", f[1] = l.usi, f[4] = l.call, f[5] = entity_type;
  // Without an entity name one is put together in the form "SMITH, JOHN Q" from the separate name
  // fields, so the two agree unless a test sets its own.
  f[7] = l.entity_name.empty() ? l.last + ", " + l.first + " " + l.mi : l.entity_name;
  f[8] = l.first, f[9] = l.mi, f[10] = l.last, f[11] = l.suffix, f[15] = l.street, f[16] = l.city;
  f[17] = l.state, f[18] = l.zip, f[19] = l.po_box, f[20] = l.attention, f[21] = "000", f[22] = l.frn;
  f[23] = l.applicant_type;
  return join(f);
}

// Each licence adds one line to every file, so licence k stands on line k in all three, which
// tests of reported line numbers count on.
std::map<std::string, std::string> uls_files(const std::vector<UlsLicenceRows>& licences) {
  // The three names are there from the start, so an empty list still gives three files, each
  // empty.
  std::map<std::string, std::string> files{{"HD.dat", ""}, {"AM.dat", ""}, {"EN.dat", ""}};
  for (const UlsLicenceRows& l : licences) {
    files["HD.dat"] += hd_row(l) + "\r\n";
    files["AM.dat"] += am_row(l) + "\r\n";
    files["EN.dat"] += en_row(l) + "\r\n";
  }
  return files;
}

void write_zip(const std::string& path, const std::map<std::string, std::string>& members) {
  int code = 0;
  // Truncating drops the members of an archive already at this path, so only the given ones end up
  // in it.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : members) {
    // The last argument leaves the buffer with the caller. libzip reads it no sooner than
    // zip_close, so the bytes must live until then; they do, as they belong to the caller's map.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
      throw std::runtime_error("zip_file_add failed");
  }
  // The archive is written to disk here, so a disk error first shows at this call.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

void write_files(const test_support::ScratchDir& scratch, const std::string& directory,
                 const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) scratch.write(directory + "/" + name, bytes);
}

// Relative names among the arguments, such as uls or OUT, are resolved in the given directory,
// which keeps each test inside its own scratch space.
test_support::ProgramResult run_samapi(const std::vector<std::string>& args, const std::string& directory) {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("samapi")};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  run.working_directory = directory;
  return test_support::run_program(run);
}

// Asks the engine for the record count and then for each record by number from 0, so the vector is
// in record order. A release that does not open gives an empty vector, which the size checks of
// the tests catch.
std::vector<common::CallbookRecord> release_records(const std::string& directory) {
  std::vector<common::CallbookRecord> records;
  std::unique_ptr<samapi::Engine> engine = samapi::Engine::open(directory);
  if (!engine) return records;
  std::uint8_t request[common::SAMAPI_REQUEST_SIZE] = {};
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE] = {};
  request[0] = common::SAMAPI_RECORD_COUNT;
  engine->answer(request, sizeof request, reply, common::SAMAPI_SHORT_REPLY_SIZE);
  std::int32_t count = common::load_i32(reply + 4);
  for (std::int32_t n = 0; n < count; ++n) {
    // The buffer is used again for each request, so it is cleared to keep bytes of the one before
    // out of it.
    std::memset(request, 0, sizeof request);
    request[0] = common::SAMAPI_GET_RECORD;
    common::store_u16(request + 4, common::SELECTOR_BREVIX_RECORD);
    common::store_i32(request + 6, n);
    engine->answer(request, sizeof request, reply, sizeof reply);
    // The first four bytes of a reply come before its content, both for the count above and for
    // the record here.
    records.push_back(common::decode_callbook_record(reply + 4));
  }
  return records;
}

// The result points into the caller's vector and is good only while that vector lives unchanged.
// An unknown callsign gives null.
const common::CallbookRecord* find_record(const std::vector<common::CallbookRecord>& records, const std::string& call) {
  for (const common::CallbookRecord& record : records)
    if (call == record.callsign) return &record;
  return nullptr;
}

std::string account_of(const std::string& output) {
  std::string account;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    // A last line without a line end is still taken, and gets one in the result.
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    // Progress lines are left out, so tests can compare the account as a whole. "Reading " is
    // matched as a beginning because a file name and percentage follow it.
    if (!line.starts_with("Reading ") && line != "Writing the callbook") account += line + "\n";
    start = end + 1;
  }
  return account;
}

}  // namespace import_test
