// The callbook writer: gathers normalised stations, numbers them, and writes the SQLite
// database, samdb1.dat, the three date files, the zip table and the manifest.
#include "samapi/engine/callbook_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "common/callbook_record.h"
#include "common/le_bytes.h"
#include "common/version_stamp.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "samapi/engine/callbook_schema.h"
#include "samapi/engine/date_files.h"
#include "samapi/engine/sqlite_handle.h"
#include "samapi/engine/station_text.h"

namespace samapi {

namespace {

// The fields of an encoded record that numbering, the name index and the zip table
// read back.
using common::CallbookRecord;
constexpr std::size_t CALLSIGN_AT = common::CALLBOOK_CALLSIGN_OFFSET, CALLSIGN_SIZE = sizeof CallbookRecord::callsign;
constexpr std::size_t LAST_AT = common::CALLBOOK_LAST_NAME_OFFSET, LAST_SIZE = sizeof CallbookRecord::last_name;
constexpr std::size_t FIRST_AT = common::CALLBOOK_FIRST_NAME_OFFSET, FIRST_SIZE = sizeof CallbookRecord::first_name;
constexpr std::size_t INITIAL_AT = common::CALLBOOK_MIDDLE_INITIAL_OFFSET,
                      INITIAL_SIZE = sizeof CallbookRecord::middle_initial;
constexpr std::size_t CITY_AT = common::CALLBOOK_CITY_OFFSET, CITY_SIZE = sizeof CallbookRecord::city;
constexpr std::size_t STATE_AT = common::CALLBOOK_STATE_OFFSET, STATE_SIZE = sizeof CallbookRecord::state;
constexpr std::size_t ZIP_TEXT_AT = common::CALLBOOK_ZIP_TEXT_OFFSET, ZIP_TEXT_SIZE = common::CALLBOOK_ZIP_TEXT_WIDTH;
constexpr std::size_t ZIP_INFORMATION_LIMIT = 31;

// The text of a NUL-padded field, without its padding.
std::string_view field_text(const std::uint8_t* record, std::size_t at, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(record + at);
  return std::string_view(text, strnlen(text, size));
}

bool write_whole_file(const std::string& path, const void* bytes, std::size_t size) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::write_binary);
  if (!file) return false;
  bool ok = file->write(bytes, size);
  return file->close() && ok;
}

bool execute(sqlite3* database, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(database, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = std::string("callbook database: ") + (message ? message : sqlite3_errmsg(database));
  sqlite3_free(message);
  return false;
}

bool step_done(sqlite3_stmt* statement) {
  const bool ok = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return ok;
}

// Stations given in any order wait in temporary tables of the callbook's own connection
// (on disk, in SQLite's temporary files) until finish numbers them, so a callbook of
// any size is written in the memory of SQLite's page cache and its sorts; stations
// given in callsign order are numbered as they come and never wait:
//   station(callsign PRIMARY KEY, record, grant, expiry, birth) WITHOUT ROWID
//       the encoded record, numbers still zero; a later station replaces an earlier
//   name_order(name, number)        name: the 35 bytes of last, first and initial
//   name_rank(number, position, grp)  the name-index position and group of a record
constexpr const char* STAGING_SQL =
    "CREATE TEMP TABLE station(callsign BLOB PRIMARY KEY, record BLOB NOT NULL, grant_date INTEGER NOT NULL,"
    " expiry_date INTEGER NOT NULL, birth_day INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TEMP TABLE name_order(name BLOB NOT NULL, number INTEGER NOT NULL);"
    "CREATE TEMP TABLE name_rank(number INTEGER NOT NULL, position INTEGER NOT NULL, grp INTEGER NOT NULL);";

// The name fields lie end to end in the record, so one memcmp over the 35 bytes is the
// order of last, then first, then initial.
constexpr std::size_t NAME_AT = LAST_AT, NAME_SIZE = LAST_SIZE + FIRST_SIZE + INITIAL_SIZE;
static_assert(FIRST_AT == LAST_AT + LAST_SIZE && INITIAL_AT == FIRST_AT + FIRST_SIZE);

// 4 MiB of pages for the callbook and 2 MiB for the staging tables: every table is
// written in the order of its key, so few pages are needed at a time, and more buys no
// speed but costs a small machine's memory. SQLite's sorts take the main cache's size
// as their memory, and run in this thread: each helper thread would hold another such
// buffer.
constexpr const char* SETTINGS_SQL =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; PRAGMA temp_store=FILE;"
    "PRAGMA cache_size=-4096; PRAGMA temp.cache_size=-2048; PRAGMA temp.journal_mode=OFF; PRAGMA threads=0;";

constexpr std::size_t DATE_FILE_BUFFER = 1 << 16;

// One of the three date files, written as the records are numbered. The stamp is known
// only at the end, so the header is written over the zeros it begins with then.
class DateFileOutput {
 public:
  explicit DateFileOutput(DateFileEncoder::Kind kind) : encoder_(kind, "") {}

  bool open(const std::string& path) {
    path_ = path;
    file_ = platform::DosFile::open(path, platform::FileMode::write_binary);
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
  std::string path_;
  std::unique_ptr<platform::DosFile> file_;
};

class SqliteCallbookWriter final : public CallbookWriter {
 public:
  SqliteCallbookWriter(std::string directory, bool in_callsign_order)
      : directory_(std::move(directory)), in_callsign_order_(in_callsign_order) {}

  void add_station(const StationEntry& station) override {
    const common::CallbookRecord record = make_callbook_record(station);
    if (record.callsign[0] == '\0' || !error_.empty() || !open_database()) return;
    Staged staged;
    common::encode_callbook_record(record, staged.record.data());
    staged.grant = pack_date(station.grant);
    staged.expiry = pack_date(station.expiry);
    staged.birth = static_cast<std::uint16_t>(day_of_year(station.birth));
    const std::string_view callsign = field_text(staged.record.data(), CALLSIGN_AT, CALLSIGN_SIZE);
    if (in_callsign_order_ ? !take_in_order(staged, callsign) : !stage(staged, callsign)) return;
    if (!add_details(callsign, station)) database_failed();
  }

  void set_zip_information(const std::map<std::string, std::string>& zip_texts) override {
    zip_information_.clear();
    for (const auto& [zip, text] : zip_texts) {
      const ZipFields fields = normalise_zip(zip);
      if (fields.number == 0 && fields.text != "00000") continue;
      zip_information_[fields.text] = fit_field(fold_to_ascii_upper(text), ZIP_INFORMATION_LIMIT + 1);
    }
    zip_information_given_ = true;
  }

  bool finish(const ReleaseInfo& release, std::string& error) override {
    std::string stamp_line = release.version_stamp;
    if (!stamp_line.empty() && stamp_line.back() != '\n') stamp_line += "\r\n";
    const std::size_t stamp_text_length = stamp_line.find_first_of("\r\n");
    if (stamp_text_length == 0 || stamp_text_length > common::STAMP_TEXT_LIMIT ||
        stamp_line.find('\n') != stamp_line.size() - 1) {
      error = "the version stamp must be one line of 1 to 17 characters";
      return false;
    }
    if (!error_.empty() || !open_database() || !(in_callsign_order_ ? write_pending() : write_staged()) ||
        !close_dates(stamp_line) || !write_names() || !fill_in_ranks() || !write_zips() || !write_meta(release) ||
        !execute(database_.get(), "COMMIT;", error_) || !execute(database_.get(), CALLBOOK_INDEXES_SQL, error_)) {
      error = error_;
      return false;
    }
    add_.reset();
    add_details_.reset();
    add_record_.reset();
    add_name_.reset();
    if (sqlite3_close(database_.release()) != SQLITE_OK) {
      error = "cannot finish " + host_directory_ + "/" + CALLBOOK_DATABASE_NAME;
      return false;
    }
    return write_stamp_and_manifest(host_directory_, stamp_line, release, error);
  }

 private:
  // Opens the database and its staging tables at the first station; false (with the
  // message kept for finish) when that fails, now or before.
  bool open_database() {
    if (database_) return true;
    if (!error_.empty()) return false;
    const std::optional<std::string> directory = platform::resolve_dos_path(directory_);
    if (!directory) {
      error_ = "cannot reach " + directory_;
      return false;
    }
    host_directory_ = *directory;
    const std::string path = host_directory_ + "/" + CALLBOOK_DATABASE_NAME;
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database database(raw);
    if (opened != SQLITE_OK) {
      error_ = "cannot create " + path;
      return false;
    }
    const std::string settings =
        std::string(SETTINGS_SQL) + "PRAGMA application_id=" + std::to_string(CALLBOOK_APPLICATION_ID) + ";";
    if (!execute(raw, settings.c_str(), error_) || !execute(raw, STAGING_SQL, error_) ||
        !execute(raw, "BEGIN;", error_) || !execute(raw, CALLBOOK_TABLES_SQL, error_)) {
      return false;
    }
    add_ = prepare(raw, "INSERT OR REPLACE INTO station VALUES(?1, ?2, ?3, ?4, ?5)");
    add_details_ =
        prepare(raw, "INSERT OR REPLACE INTO details VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    add_record_ = prepare(raw, "INSERT INTO records(number, callsign, record) VALUES(?1, ?2, ?3)");
    add_name_ = prepare(raw, "INSERT INTO name_order VALUES(?1, ?2)");
    if (!add_ || !add_details_ || !add_record_ || !add_name_) {
      error_ = std::string("callbook database: ") + sqlite3_errmsg(raw);
      return false;
    }
    for (const auto& [output, name] : date_outputs()) {
      if (!output->open(host_directory_ + "/" + name)) {
        error_ = "cannot write " + output->path();
        return false;
      }
    }
    database_ = std::move(database);
    return true;
  }

  // The details go straight to their table: they are looked up by callsign alone, and
  // a station given again replaces its row as it replaces its record.
  bool add_details(std::string_view callsign, const StationEntry& station) {
    sqlite3_stmt* insert = add_details_.get();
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
      sqlite3_bind_int(insert, column++, date.year == 0 ? 0 : date.year * 10000 + date.month * 100 + date.day);
    return step_done(insert);
  }

  bool database_failed() {
    error_ = std::string("callbook database: ") + sqlite3_errmsg(database_.get());
    return false;
  }

  // A station as it waits to be numbered: its encoded record (number still zero) and
  // the values of its date files.
  struct Staged {
    std::array<std::uint8_t, common::CALLBOOK_RECORD_SIZE> record{};
    std::uint16_t grant = 0, expiry = 0, birth = 0;
  };

  bool stage(const Staged& staged, std::string_view callsign) {
    sqlite3_stmt* insert = add_.get();
    sqlite3_bind_blob(insert, 1, callsign.data(), static_cast<int>(callsign.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, staged.record.data(), common::CALLBOOK_RECORD_SIZE, SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, staged.grant);
    sqlite3_bind_int(insert, 4, staged.expiry);
    sqlite3_bind_int(insert, 5, staged.birth);
    return step_done(insert) || database_failed();
  }

  // A station in callsign order waits only for the next one, which may replace it.
  bool take_in_order(const Staged& staged, std::string_view callsign) {
    if (has_pending_) {
      const std::string_view pending = field_text(pending_.record.data(), CALLSIGN_AT, CALLSIGN_SIZE);
      if (callsign < pending) {
        error_ = "callbook writer: station " + std::string(callsign) + " came after " + std::string(pending) +
                 ", out of callsign order";
        return false;
      }
      if (callsign != pending && !write_record(pending_)) return false;
    }
    pending_ = staged;
    has_pending_ = true;
    return true;
  }

  bool write_pending() { return !has_pending_ || write_record(pending_); }

  bool write_staged() {
    Statement stations =
        prepare(database_.get(), "SELECT record, grant_date, expiry_date, birth_day FROM station ORDER BY callsign");
    if (!stations) return database_failed();
    Staged staged;
    int rc;
    while ((rc = sqlite3_step(stations.get())) == SQLITE_ROW) {
      if (sqlite3_column_bytes(stations.get(), 0) != static_cast<int>(common::CALLBOOK_RECORD_SIZE)) {
        error_ = "callbook database: a staged record is damaged";
        return false;
      }
      std::memcpy(staged.record.data(), sqlite3_column_blob(stations.get(), 0), common::CALLBOOK_RECORD_SIZE);
      staged.grant = static_cast<std::uint16_t>(sqlite3_column_int(stations.get(), 1));
      staged.expiry = static_cast<std::uint16_t>(sqlite3_column_int(stations.get(), 2));
      staged.birth = static_cast<std::uint16_t>(sqlite3_column_int(stations.get(), 3));
      if (!write_record(staged)) return false;
    }
    return rc == SQLITE_DONE || database_failed();
  }

  // Numbers the next station in callsign order (dense from 0) and writes its record,
  // its name key for the name index, its dates and its zip count; the name-index
  // positions and groups are filled in once all are written.
  bool write_record(Staged& staged) {
    std::uint8_t* record = staged.record.data();
    const std::int64_t n = station_count_;
    common::store_i32(record, static_cast<std::int32_t>(n));
    sqlite3_bind_int64(add_record_.get(), 1, n);
    const std::string_view callsign = field_text(record, CALLSIGN_AT, CALLSIGN_SIZE);
    sqlite3_bind_blob(add_record_.get(), 2, callsign.data(), static_cast<int>(callsign.size()), SQLITE_STATIC);
    sqlite3_bind_blob(add_record_.get(), 3, record, common::CALLBOOK_RECORD_SIZE, SQLITE_STATIC);
    sqlite3_bind_blob(add_name_.get(), 1, record + NAME_AT, static_cast<int>(NAME_SIZE), SQLITE_STATIC);
    sqlite3_bind_int64(add_name_.get(), 2, n);
    if (!step_done(add_record_.get()) || !step_done(add_name_.get())) return database_failed();
    dates_written_ =
        expiry_.add(staged.expiry) && grant_.add(staged.grant) && birth_.add(staged.birth) && dates_written_;
    if (!zip_information_given_) count_zip_text(record, zip_counts_);
    ++station_count_;
    return true;
  }

  std::array<std::pair<DateFileOutput*, const char*>, 3> date_outputs() {
    return {{{&expiry_, "samdbx.dat"}, {&grant_, "samdbi.dat"}, {&birth_, "samdbb.dat"}}};
  }

  bool close_dates(const std::string& stamp_line) {
    for (const auto& [output, name] : date_outputs()) {
      if (!output->close(stamp_line) || !dates_written_) {
        error_ = "cannot write " + output->path();
        return false;
      }
    }
    if (!zip_information_given_) choose_zip_texts(zip_counts_);
    return true;
  }

  // Writes the name index: the records in name order, equal names by record number; a
  // name group is a run of one last name. Each record's position and group wait in
  // name_rank for fill_in_ranks.
  bool write_names() {
    Statement by_name = prepare(database_.get(), "SELECT name, number FROM name_order ORDER BY name, number");
    Statement names = prepare(database_.get(),
                              "INSERT INTO names(position, last, first, initial, number) VALUES(?1, ?2, ?3, ?4, ?5)");
    Statement rank = prepare(database_.get(), "INSERT INTO name_rank VALUES(?1, ?2, ?3)");
    if (!by_name || !names || !rank) return database_failed();
    std::int64_t position = 0, group = 0;
    std::array<std::uint8_t, LAST_SIZE> last{};
    int rc;
    while ((rc = sqlite3_step(by_name.get())) == SQLITE_ROW) {
      const auto* name = static_cast<const std::uint8_t*>(sqlite3_column_blob(by_name.get(), 0));
      if (name == nullptr || sqlite3_column_bytes(by_name.get(), 0) != static_cast<int>(NAME_SIZE)) {
        error_ = "callbook database: a staged name is damaged";
        return false;
      }
      if (position == 0 || std::memcmp(name, last.data(), LAST_SIZE) != 0) {
        ++group;
        std::memcpy(last.data(), name, LAST_SIZE);
      }
      ++position;
      const std::int64_t number = sqlite3_column_int64(by_name.get(), 1);
      const std::string_view last_name = field_text(name, LAST_AT - NAME_AT, LAST_SIZE);
      const std::string_view first = field_text(name, FIRST_AT - NAME_AT, FIRST_SIZE);
      const std::string_view initial = field_text(name, INITIAL_AT - NAME_AT, INITIAL_SIZE);
      sqlite3_bind_int64(names.get(), 1, position);
      sqlite3_bind_blob(names.get(), 2, last_name.data(), static_cast<int>(last_name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(names.get(), 3, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
      sqlite3_bind_blob(names.get(), 4, initial.data(), static_cast<int>(initial.size()), SQLITE_STATIC);
      sqlite3_bind_int64(names.get(), 5, number);
      sqlite3_bind_int64(rank.get(), 1, number);
      sqlite3_bind_int64(rank.get(), 2, position);
      sqlite3_bind_int64(rank.get(), 3, group);
      if (!step_done(names.get()) || !step_done(rank.get())) return database_failed();
    }
    return rc == SQLITE_DONE || database_failed();
  }

  // Writes each record's name-index position and group into it, in record order so
  // that the records table is walked once from end to end.
  bool fill_in_ranks() {
    if (station_count_ == 0) return true;
    Statement ranks = prepare(database_.get(), "SELECT number, position, grp FROM name_rank ORDER BY number");
    if (!ranks) return database_failed();
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(database_.get(), "main", "records", "record", 0, 1, &blob) != SQLITE_OK) {
      sqlite3_blob_close(blob);
      return database_failed();
    }
    bool ok = true;
    int rc;
    while (ok && (rc = sqlite3_step(ranks.get())) == SQLITE_ROW) {
      std::uint8_t ranks_bytes[8];
      common::store_i32(ranks_bytes, static_cast<std::int32_t>(sqlite3_column_int64(ranks.get(), 1)));
      common::store_i32(ranks_bytes + 4, static_cast<std::int32_t>(sqlite3_column_int64(ranks.get(), 2)));
      ok = sqlite3_blob_reopen(blob, sqlite3_column_int64(ranks.get(), 0)) == SQLITE_OK &&
           sqlite3_blob_write(blob, ranks_bytes, sizeof ranks_bytes, 4) == SQLITE_OK;
    }
    sqlite3_blob_close(blob);
    return (ok && rc == SQLITE_DONE) || database_failed();
  }

  static void count_zip_text(const std::uint8_t* record, std::map<std::string, std::map<std::string, int>>& counts) {
    const std::string_view zip = field_text(record, ZIP_TEXT_AT, ZIP_TEXT_SIZE);
    const std::string_view city = field_text(record, CITY_AT, CITY_SIZE);
    if (zip.size() != 5 || city.empty()) return;
    std::string text(city);
    const std::string_view state = field_text(record, STATE_AT, STATE_SIZE);
    if (!state.empty()) text.append(", ").append(state);
    ++counts[std::string(zip)][fit_field(text, ZIP_INFORMATION_LIMIT + 1)];
  }

  // The most common "CITY, ST" of each five-digit zip code; ties go to the text that
  // sorts first, so a release is the same from run to run.
  void choose_zip_texts(const std::map<std::string, std::map<std::string, int>>& counts) {
    for (const auto& [zip, texts] : counts) {
      const auto best = std::max_element(texts.begin(), texts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
      zip_information_[zip] = best->first;
    }
  }

  bool write_zips() {
    Statement zips = prepare(database_.get(), "INSERT INTO zips(zip, info) VALUES(?1, ?2)");
    if (!zips) return database_failed();
    for (const auto& [zip, info] : zip_information_) {
      sqlite3_bind_text(zips.get(), 1, zip.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(zips.get(), 2, info.c_str(), -1, SQLITE_STATIC);
      if (!step_done(zips.get())) return database_failed();
    }
    return true;
  }

  bool write_meta(const ReleaseInfo& release) {
    Statement meta = prepare(database_.get(), "INSERT INTO meta(key, value) VALUES(?1, ?2)");
    if (!meta) return database_failed();
    // The ends of the two numbered tables, which the engine checks the count against.
    const std::string count = std::to_string(station_count_);
    const std::string last_number = std::to_string(station_count_ - 1);
    const std::pair<const char*, std::string> meta_rows[] = {{"format", CALLBOOK_FORMAT},
                                                             {META_RECORD_COUNT, count},
                                                             {"version_stamp", release.version_stamp},
                                                             {META_LAST_NUMBER, last_number},
                                                             {META_LAST_POSITION, count}};
    for (const auto& [key, value] : meta_rows) {
      sqlite3_bind_text(meta.get(), 1, key, -1, SQLITE_STATIC);
      sqlite3_bind_text(meta.get(), 2, value.c_str(), -1, SQLITE_STATIC);
      if (!step_done(meta.get())) return database_failed();
    }
    return true;
  }

  bool write_stamp_and_manifest(const std::string& directory, const std::string& stamp_line, const ReleaseInfo& release,
                                std::string& error) {
    const std::string count = std::to_string(station_count_);
    const std::string samdb1 = stamp_line + count + "\r\n";
    const platform::LocalTime now = platform::local_time_now();
    char built[32];
    std::snprintf(built, sizeof built, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    common::ReleaseManifest manifest = release.manifest;
    manifest.version_stamp = stamp_line.substr(0, stamp_line.find_first_of("\r\n"));
    manifest.records = station_count_;
    manifest.built = built;
    const std::string manifest_text = common::encode_release_manifest(manifest);
    const std::pair<std::string, const std::string*> files[] = {{directory + "/samdb1.dat", &samdb1},
                                                                {directory + "/manifest.txt", &manifest_text}};
    for (const auto& [path, text] : files) {
      if (!write_whole_file(path, text->data(), text->size())) {
        error = "cannot write " + path;
        return false;
      }
    }
    return true;
  }

  std::string directory_;
  std::string host_directory_;
  Database database_;
  bool in_callsign_order_;
  Statement add_;
  Statement add_details_;
  Statement add_record_;
  Statement add_name_;
  Staged pending_;
  bool has_pending_ = false;
  DateFileOutput expiry_{DateFileEncoder::Kind::packed_dates};
  DateFileOutput grant_{DateFileEncoder::Kind::packed_dates};
  DateFileOutput birth_{DateFileEncoder::Kind::birth_days};
  bool dates_written_ = true;
  std::map<std::string, std::map<std::string, int>> zip_counts_;
  std::string error_;  // the first failure, reported by finish
  std::int64_t station_count_ = 0;
  std::map<std::string, std::string> zip_information_;
  bool zip_information_given_ = false;
};

}  // namespace

std::unique_ptr<CallbookWriter> CallbookWriter::create(const std::string& directory) {
  return std::make_unique<SqliteCallbookWriter>(directory, false);
}

std::unique_ptr<CallbookWriter> CallbookWriter::create_in_callsign_order(const std::string& directory) {
  return std::make_unique<SqliteCallbookWriter>(directory, true);
}

}  // namespace samapi
