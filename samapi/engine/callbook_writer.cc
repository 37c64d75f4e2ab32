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

// Stations given in any order wait in a temporary table of the callbook's own
// connection (on disk, in SQLite's temporary files) until finish numbers them, so a
// callbook of any size is written in the memory of SQLite's page cache and its sorts;
// stations given in callsign order are numbered as they come and never wait:
//   station(callsign PRIMARY KEY, record, grant, expiry, birth) WITHOUT ROWID
//       the encoded record, numbers still zero; a later station replaces an earlier
//   name_order(name, number)   the name key of each record, for the name index
// A record holds its name-index position, so the stations go through twice: first for
// their names, then, the positions known, to write each record once.
constexpr const char* STAGING_SQL =
    "CREATE TEMP TABLE station(callsign BLOB PRIMARY KEY, record BLOB NOT NULL, grant_date INTEGER NOT NULL,"
    " expiry_date INTEGER NOT NULL, birth_day INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TEMP TABLE name_order(name BLOB NOT NULL, number INTEGER NOT NULL);";

// Last, first and initial of an encoded record, each ended by a zero byte. Fields hold
// no zero byte before their padding, so these keys sort as the padded fields do, last
// name first, and the sort of the name index holds no padding.
std::string name_key(const std::uint8_t* record) {
  std::string key;
  for (const auto& [at, size] : {std::pair{LAST_AT, LAST_SIZE}, {FIRST_AT, FIRST_SIZE}, {INITIAL_AT, INITIAL_SIZE}})
    key.append(field_text(record, at, size)).push_back('\0');
  return key;
}

constexpr std::size_t POSITION_AT = 4, GROUP_AT = 8;  // the record's name-index position and group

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
    if ((!in_callsign_order_ || naming_done_) && !add_details(callsign, station)) database_failed();
  }

  bool start_records(std::string& error) override {
    if (!in_callsign_order_ || naming_done_) error_ = "callbook writer: the stations can be given again only once";
    if (!error_.empty() || !open_database() || !write_pending() || !number_names()) {
      error = error_;
      return false;
    }
    return true;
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
    if (in_callsign_order_ && !naming_done_ && error_.empty())
      error_ = "callbook writer: the stations in callsign order must be given twice";
    if (!error_.empty() || !open_database() ||
        !(in_callsign_order_ ? write_pending() && all_named() : write_staged()) || !close_dates(stamp_line) ||
        !write_zips() || !write_meta(release) || !finish_ranks() || !execute(database_.get(), "COMMIT;", error_)) {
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
    // The tables are filled in the order of their indexes, so the indexes grow at their
    // ends as the rows come, and no sort of all records or names is needed to build them.
    if (!execute(raw, settings.c_str(), error_) || !execute(raw, STAGING_SQL, error_) ||
        !execute(raw, "BEGIN;", error_) || !execute(raw, CALLBOOK_TABLES_SQL, error_) ||
        !execute(raw, CALLBOOK_INDEXES_SQL, error_)) {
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
      if (callsign != pending && !emit(pending_)) return false;
    }
    pending_ = staged;
    has_pending_ = true;
    return true;
  }

  // The station of the first time through goes to the name index, of the second to
  // the records.
  bool emit(Staged& staged) { return naming_done_ ? write_record(staged) : add_name(staged); }

  bool write_pending() {
    const bool ok = !has_pending_ || emit(pending_);
    has_pending_ = false;
    return ok;
  }

  bool add_name(const Staged& staged) {
    const std::string key = name_key(staged.record.data());
    sqlite3_bind_blob(add_name_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(add_name_.get(), 2, named_++);
    return step_done(add_name_.get()) || database_failed();
  }

  bool all_named() {
    if (station_count_ == named_) return true;
    error_ = "callbook writer: the stations given the second time are not those of the first";
    return false;
  }

  // Both times through the staging table, in callsign order.
  bool write_staged() { return each_staged() && number_names() && each_staged(); }

  bool each_staged() {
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
      if (!emit(staged)) return false;
    }
    return rc == SQLITE_DONE || database_failed();
  }

  // Writes the name index, and readies each record's position in it for the records.
  bool number_names() {
    naming_done_ = true;
    if (!write_names()) return false;
    ranks_ = prepare(database_.get(), "SELECT number, position FROM names ORDER BY number");
    return ranks_ || database_failed();
  }

  // The name-index position and group of record n, which the ranks give in record
  // order; the group of a position is the last group that starts at or before it.
  bool take_ranks(std::int64_t n, std::uint8_t* record) {
    if (sqlite3_step(ranks_.get()) != SQLITE_ROW || sqlite3_column_int64(ranks_.get(), 0) != n) {
      error_ = "callbook writer: the stations given the second time are not those of the first";
      return false;
    }
    const std::int64_t position = sqlite3_column_int64(ranks_.get(), 1);
    const auto group = std::upper_bound(group_starts_.begin(), group_starts_.end(), position) - group_starts_.begin();
    common::store_i32(record + POSITION_AT, static_cast<std::int32_t>(position));
    common::store_i32(record + GROUP_AT, static_cast<std::int32_t>(group));
    return true;
  }

  bool finish_ranks() {
    const bool ended = sqlite3_step(ranks_.get()) == SQLITE_DONE;
    ranks_.reset();
    return ended || all_named();
  }

  // Numbers the next station in callsign order (dense from 0) and writes its record
  // with its name-index position and group, its dates and its zip count.
  bool write_record(Staged& staged) {
    std::uint8_t* record = staged.record.data();
    const std::int64_t n = station_count_;
    common::store_i32(record, static_cast<std::int32_t>(n));
    if (!take_ranks(n, record)) return false;
    sqlite3_bind_int64(add_record_.get(), 1, n);
    const std::string_view callsign = field_text(record, CALLSIGN_AT, CALLSIGN_SIZE);
    sqlite3_bind_blob(add_record_.get(), 2, callsign.data(), static_cast<int>(callsign.size()), SQLITE_STATIC);
    sqlite3_bind_blob(add_record_.get(), 3, record, common::CALLBOOK_RECORD_SIZE, SQLITE_STATIC);
    if (!step_done(add_record_.get())) return database_failed();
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
  // name group is a run of one last name, and the first position of each is kept for
  // the records.
  bool write_names() {
    Statement by_name = prepare(database_.get(), "SELECT name, number FROM name_order ORDER BY name, number");
    Statement names = prepare(database_.get(),
                              "INSERT INTO names(position, last, first, initial, number) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (!by_name || !names) return database_failed();
    std::int64_t position = 0;
    std::string last;
    int rc;
    while ((rc = sqlite3_step(by_name.get())) == SQLITE_ROW) {
      const std::string_view key(static_cast<const char*>(sqlite3_column_blob(by_name.get(), 0)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(by_name.get(), 0)));
      const std::size_t first_at = key.find('\0') + 1, initial_at = key.find('\0', first_at) + 1;
      const std::string_view last_name = key.substr(0, first_at - 1);
      const std::string_view first = key.substr(first_at, initial_at - 1 - first_at);
      const std::string_view initial = key.substr(initial_at, key.size() - 1 - initial_at);
      ++position;
      if (position == 1 || last_name != last) {
        group_starts_.push_back(position);
        last = last_name;
      }
      sqlite3_bind_int64(names.get(), 1, position);
      sqlite3_bind_blob(names.get(), 2, last_name.data(), static_cast<int>(last_name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(names.get(), 3, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
      sqlite3_bind_blob(names.get(), 4, initial.data(), static_cast<int>(initial.size()), SQLITE_STATIC);
      sqlite3_bind_int64(names.get(), 5, sqlite3_column_int64(by_name.get(), 1));
      if (!step_done(names.get())) return database_failed();
    }
    return rc == SQLITE_DONE || database_failed();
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
  Statement ranks_;
  bool naming_done_ = false;
  std::int64_t named_ = 0;
  std::vector<std::int64_t> group_starts_;  // the first name-index position of each group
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
