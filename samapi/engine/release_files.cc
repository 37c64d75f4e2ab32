// The date files are written as the records are numbered; their headers hold the stamp,
// known only at the end, so each is begun with zeros and its header written over them.
#include "samapi/engine/release_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/release_manifest_format.h"
#include "common/version_stamp.h"
#include "platform/clock.h"
#include "samapi/engine/station_text.h"

namespace samapi {

namespace {

using common::CallbookRecord;
constexpr std::size_t CITY_AT = common::CALLBOOK_CITY_OFFSET, CITY_SIZE = sizeof CallbookRecord::city;
constexpr std::size_t STATE_AT = common::CALLBOOK_STATE_OFFSET, STATE_SIZE = sizeof CallbookRecord::state;
constexpr std::size_t ZIP_TEXT_AT = common::CALLBOOK_ZIP_TEXT_OFFSET, ZIP_TEXT_SIZE = common::CALLBOOK_ZIP_TEXT_WIDTH;
constexpr std::size_t ZIP_INFORMATION_LIMIT = 31;
constexpr std::size_t DATE_FILE_BUFFER = 1 << 16;

bool write_whole_file(const std::string& path, const void* bytes, std::size_t size) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::write_binary);
  if (!file) return false;
  bool ok = file->write(bytes, size);
  return file->close() && ok;
}

bool step_done(sqlite3_stmt* statement) {
  const bool ok = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return ok;
}

}  // namespace

std::string_view record_field(const std::uint8_t* record, std::size_t at, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(record + at);
  return std::string_view(text, strnlen(text, size));
}

std::string_view record_callsign(const std::uint8_t* record) {
  return record_field(record, common::CALLBOOK_CALLSIGN_OFFSET, sizeof CallbookRecord::callsign);
}

std::string name_key(const std::uint8_t* record) {
  std::string key;
  for (const auto& [at, size] : {std::pair{common::CALLBOOK_LAST_NAME_OFFSET, sizeof CallbookRecord::last_name},
                                 {common::CALLBOOK_FIRST_NAME_OFFSET, sizeof CallbookRecord::first_name},
                                 {common::CALLBOOK_MIDDLE_INITIAL_OFFSET, sizeof CallbookRecord::middle_initial}})
    key.append(record_field(record, at, size)).push_back('\0');
  return key;
}

bool execute_sql(sqlite3* database, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(database, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = std::string("callbook database: ") + (message ? message : sqlite3_errmsg(database));
  sqlite3_free(message);
  return false;
}

bool close_written(Database& database, const std::string& path, std::string& error) {
  if (sqlite3_close(database.release()) == SQLITE_OK) return true;
  error = "cannot finish " + path;
  return false;
}

int date_key(const CivilDate& date) { return date.year == 0 ? 0 : date.year * 10000 + date.month * 100 + date.day; }

void bind_details(sqlite3_stmt* insert, std::string_view callsign, const StationEntry& station) {
  const StationDetails& d = station.details;
  sqlite3_bind_blob(insert, 1, callsign.data(), static_cast<int>(callsign.size()), SQLITE_STATIC);
  sqlite3_bind_int64(insert, 2, d.usi);
  const std::string* texts[] = {&d.frn,          &d.applicant_type,    &d.trustee_callsign,
                                &d.trustee_name, &d.previous_callsign, &d.previous_class,
                                &d.attention,    &d.qualifications};
  int column = 3;
  for (const std::string* text : texts)
    sqlite3_bind_text(insert, column++, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
  for (const CivilDate& date : {station.grant, station.expiry, d.last_action})
    sqlite3_bind_int(insert, column++, date_key(date));
}

bool stamp_line_of(const ReleaseInfo& release, std::string& line, std::string& error) {
  line = release.version_stamp;
  if (!line.empty() && line.back() != '\n') line += "\r\n";
  const std::size_t length = line.find_first_of("\r\n");
  if (length == 0 || length > common::STAMP_TEXT_LIMIT || line.find('\n') != line.size() - 1) {
    error = "the version stamp must be one line of 1 to 17 characters";
    return false;
  }
  return true;
}

// One of the three date files, written as the records are numbered.
class ReleaseFiles::DateFileOutput {
 public:
  DateFileOutput(DateFileEncoder::Kind kind, const char* name) : encoder_(kind, ""), name_(name) {}

  bool open(const std::string& directory) {
    path_ = directory + "/" + name_;
    file_ = platform::DosFile::open(path_, platform::FileMode::write_binary);
    return file_ != nullptr;
  }
  bool add(std::uint16_t value) {
    encoder_.add(value);
    return encoder_.output().size() < DATE_FILE_BUFFER || flush();
  }
  bool close(std::string_view stamp_line) {
    encoder_.finish();
    std::uint8_t header[common::DATE_FILE_HEADER_SIZE] = {};
    common::encode_stamp_header(stamp_line, header);
    const bool ok = flush() && file_->seek(0) && file_->write(header, sizeof header);
    return file_->close() && ok;
  }
  const std::string& path() const { return path_; }

 private:
  bool flush() {
    std::vector<std::uint8_t>& bytes = encoder_.output();
    const bool ok = file_->write(bytes.data(), bytes.size());
    bytes.clear();
    return ok;
  }

  DateFileEncoder encoder_;
  const char* name_;
  std::string path_;
  std::unique_ptr<platform::DosFile> file_;
};

ReleaseFiles::ReleaseFiles()
    : expiry_(std::make_unique<DateFileOutput>(DateFileEncoder::Kind::packed_dates, "samdbx.dat")),
      grant_(std::make_unique<DateFileOutput>(DateFileEncoder::Kind::packed_dates, "samdbi.dat")),
      birth_(std::make_unique<DateFileOutput>(DateFileEncoder::Kind::birth_days, "samdbb.dat")) {}

ReleaseFiles::~ReleaseFiles() = default;

bool ReleaseFiles::open(const std::string& directory, std::string& error) {
  directory_ = directory;
  for (DateFileOutput* output : {expiry_.get(), grant_.get(), birth_.get()}) {
    if (!output->open(directory)) {
      error = "cannot write " + output->path();
      return false;
    }
  }
  return true;
}

void ReleaseFiles::set_zip_information(const std::map<std::string, std::string>& zip_texts) {
  zip_information_.clear();
  for (const auto& [zip, text] : zip_texts) {
    const ZipFields fields = normalise_zip(zip);
    if (fields.number == 0 && fields.text != "00000") continue;
    zip_information_[fields.text] = fit_field(fold_to_ascii_upper(text), ZIP_INFORMATION_LIMIT + 1);
  }
  zip_information_given_ = true;
}

bool ReleaseFiles::add(const std::uint8_t* record, std::uint16_t grant, std::uint16_t expiry, std::uint16_t birth) {
  dates_written_ = expiry_->add(expiry) && grant_->add(grant) && birth_->add(birth) && dates_written_;
  if (zip_information_given_) return true;
  const std::string_view zip = record_field(record, ZIP_TEXT_AT, ZIP_TEXT_SIZE);
  const std::string_view city = record_field(record, CITY_AT, CITY_SIZE);
  if (zip.size() != 5 || city.empty()) return true;
  std::string text(city);
  const std::string_view state = record_field(record, STATE_AT, STATE_SIZE);
  if (!state.empty()) text.append(", ").append(state);
  ++zip_counts_[std::string(zip)][fit_field(text, ZIP_INFORMATION_LIMIT + 1)];
  return true;
}

bool ReleaseFiles::close(const std::string& stamp_line, std::string& error) {
  for (DateFileOutput* output : {expiry_.get(), grant_.get(), birth_.get()}) {
    if (!output->close(stamp_line) || !dates_written_) {
      error = "cannot write " + output->path();
      return false;
    }
  }
  if (zip_information_given_) return true;
  // The most common "CITY, ST" of each five-digit zip code; ties go to the text that
  // sorts first, so a release is the same from run to run.
  for (const auto& [zip, texts] : zip_counts_) {
    const auto best =
        std::max_element(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    zip_information_[zip] = best->first;
  }
  return true;
}

bool ReleaseFiles::write_zips(sqlite3* database, std::string& error) const {
  return write_zips_over(nullptr, database, error);
}

// The base's table is walked beside the zip texts, both in zip order, so that neither
// is held in memory twice.
bool ReleaseFiles::write_zips_over(sqlite3* base, sqlite3* database, std::string& error) const {
  Statement zips = prepare(database, "INSERT INTO zips(zip, info) VALUES(?1, ?2)");
  Statement gone = base ? prepare(database, "INSERT INTO zips_gone(zip) VALUES(?1)") : nullptr;
  Statement base_zips = base ? prepare(base, "SELECT zip, info FROM zips ORDER BY zip") : nullptr;
  bool ok = zips && (!base || (gone && base_zips));
  auto text = [](sqlite3_stmt* row, int column) {
    const unsigned char* value = sqlite3_column_text(row, column);
    return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
  };
  bool base_row = false;
  std::string base_zip;
  auto step_base = [&] {
    const int stepped = base ? sqlite3_step(base_zips.get()) : SQLITE_DONE;
    base_row = stepped == SQLITE_ROW;
    if (base_row) base_zip = text(base_zips.get(), 0);
    return base_row || stepped == SQLITE_DONE;
  };
  auto insert = [&](sqlite3_stmt* statement, const std::string& zip, const std::string* info) {
    sqlite3_bind_text(statement, 1, zip.c_str(), -1, SQLITE_TRANSIENT);
    if (info) sqlite3_bind_text(statement, 2, info->c_str(), -1, SQLITE_STATIC);
    return step_done(statement);
  };
  ok = ok && step_base();
  auto it = zip_information_.begin();
  while (ok && (base_row || it != zip_information_.end())) {
    if (base_row && (it == zip_information_.end() || base_zip < it->first)) {
      ok = insert(gone.get(), base_zip, nullptr) && step_base();
    } else if (base_row && base_zip == it->first) {
      ok = (text(base_zips.get(), 1) == it->second || insert(zips.get(), it->first, &it->second)) && step_base();
      ++it;
    } else {
      ok = insert(zips.get(), it->first, &it->second);
      ++it;
    }
  }
  if (!ok) error = std::string("callbook database: ") + sqlite3_errmsg(database);
  return ok;
}

bool ReleaseFiles::write_stamp_and_manifest(const std::string& stamp_line, const ReleaseInfo& release,
                                            std::int64_t count, std::string& error) const {
  const std::string samdb1 = stamp_line + std::to_string(count) + "\r\n";
  const platform::LocalTime now = platform::local_time_now();
  char built[32];
  std::snprintf(built, sizeof built, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  common::ReleaseManifest manifest = release.manifest;
  manifest.version_stamp = stamp_line.substr(0, stamp_line.find_first_of("\r\n"));
  manifest.records = count;
  manifest.built = built;
  const std::string manifest_text = common::encode_release_manifest(manifest);
  const std::pair<std::string, const std::string*> files[] = {{directory_ + "/samdb1.dat", &samdb1},
                                                              {directory_ + "/manifest.txt", &manifest_text}};
  for (const auto& [path, text] : files) {
    if (!write_whole_file(path, text->data(), text->size())) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace samapi
