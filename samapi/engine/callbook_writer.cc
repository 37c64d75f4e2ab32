// The callbook writer: gathers normalised stations, numbers them, and writes the SQLite
// database, samdb1.dat, the three date files, the zip table and the manifest.
#include "samapi/engine/callbook_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <numeric>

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

// A station as it waits for numbering: its encoded record and its three dates.
struct PendingStation {
  std::array<std::uint8_t, common::CALLBOOK_RECORD_SIZE> record;
  std::uint16_t grant;
  std::uint16_t expiry;
  std::uint16_t birth_day;
};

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

class SqliteCallbookWriter final : public CallbookWriter {
 public:
  explicit SqliteCallbookWriter(std::string directory) : directory_(std::move(directory)) {}

  void add_station(const StationEntry& station) override {
    const common::CallbookRecord record = make_callbook_record(station);
    if (record.callsign[0] == '\0') return;
    PendingStation pending;
    common::encode_callbook_record(record, pending.record.data());
    pending.grant = pack_date(station.grant);
    pending.expiry = pack_date(station.expiry);
    pending.birth_day = static_cast<std::uint16_t>(day_of_year(station.birth));
    stations_.push_back(pending);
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
    const std::optional<std::string> directory = platform::resolve_dos_path(directory_);
    if (!directory) {
      error = "cannot reach " + directory_;
      return false;
    }
    number_stations();
    if (!zip_information_given_) derive_zip_information();
    return write_database(*directory + "/" + CALLBOOK_DATABASE_NAME, release, error) &&
           write_date_files(*directory, stamp_line, error) && write_stamp_and_manifest(*directory, stamp_line, release, error);
  }

 private:
  // Keeps the later of stations with one callsign, orders them by callsign, fills in
  // record numbers, and builds the name index with its positions and name groups.
  void number_stations() {
    std::vector<std::uint32_t> order(stations_.size());
    std::iota(order.begin(), order.end(), 0u);
    auto callsign_of = [this](std::uint32_t i) { return stations_[i].record.data() + CALLSIGN_AT; };
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(callsign_of(a), callsign_of(b), CALLSIGN_SIZE) < 0;
    });
    std::vector<PendingStation> kept;
    kept.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      const bool last_of_its_callsign =
          i + 1 == order.size() || std::memcmp(callsign_of(order[i]), callsign_of(order[i + 1]), CALLSIGN_SIZE) != 0;
      if (last_of_its_callsign) kept.push_back(stations_[order[i]]);
    }
    stations_ = std::move(kept);
    stations_.shrink_to_fit();

    name_order_.resize(stations_.size());
    std::iota(name_order_.begin(), name_order_.end(), 0u);
    std::sort(name_order_.begin(), name_order_.end(), [this](std::uint32_t a, std::uint32_t b) {
      const std::uint8_t* ra = stations_[a].record.data();
      const std::uint8_t* rb = stations_[b].record.data();
      // The name fields are NUL-padded, so memcmp over a whole field is the byte order
      // of the texts themselves.
      if (int c = std::memcmp(ra + LAST_AT, rb + LAST_AT, LAST_SIZE)) return c < 0;
      if (int c = std::memcmp(ra + FIRST_AT, rb + FIRST_AT, FIRST_SIZE)) return c < 0;
      if (int c = std::memcmp(ra + INITIAL_AT, rb + INITIAL_AT, INITIAL_SIZE)) return c < 0;
      return a < b;
    });
    std::int32_t group = 0;
    for (std::size_t i = 0; i < name_order_.size(); ++i) {
      std::uint8_t* record = stations_[name_order_[i]].record.data();
      if (i == 0 || std::memcmp(record + LAST_AT, stations_[name_order_[i - 1]].record.data() + LAST_AT, LAST_SIZE) != 0) {
        ++group;
      }
      common::store_i32(record + 4, static_cast<std::int32_t>(i + 1));
      common::store_i32(record + 8, group);
    }
    for (std::size_t n = 0; n < stations_.size(); ++n) {
      common::store_i32(stations_[n].record.data(), static_cast<std::int32_t>(n));
    }
  }

  // The most common "CITY, ST" of each five-digit zip code; ties go to the text that
  // sorts first, so a release is the same from run to run.
  void derive_zip_information() {
    std::map<std::string, std::map<std::string, int>> counts;
    for (const PendingStation& station : stations_) {
      const std::uint8_t* record = station.record.data();
      const std::string_view zip = field_text(record, ZIP_TEXT_AT, ZIP_TEXT_SIZE);
      const std::string_view city = field_text(record, CITY_AT, CITY_SIZE);
      if (zip.size() != 5 || city.empty()) continue;
      std::string text(city);
      const std::string_view state = field_text(record, STATE_AT, STATE_SIZE);
      if (!state.empty()) text.append(", ").append(state);
      ++counts[std::string(zip)][fit_field(text, ZIP_INFORMATION_LIMIT + 1)];
    }
    for (const auto& [zip, texts] : counts) {
      const auto best = std::max_element(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      });
      zip_information_[zip] = best->first;
    }
  }

  bool write_database(const std::string& path, const ReleaseInfo& release, std::string& error) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database database(raw);
    if (opened != SQLITE_OK) {
      error = "cannot create " + path;
      return false;
    }
    const std::string settings = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                                 "PRAGMA cache_size=-65536; PRAGMA application_id=" +
                                 std::to_string(CALLBOOK_APPLICATION_ID) + ";";
    if (!execute(raw, settings.c_str(), error) || !execute(raw, "BEGIN;", error) ||
        !execute(raw, CALLBOOK_TABLES_SQL, error) || !insert_rows(raw, release, error) ||
        !execute(raw, "COMMIT;", error) || !execute(raw, CALLBOOK_INDEXES_SQL, error)) {
      return false;
    }
    if (sqlite3_close(database.release()) != SQLITE_OK) {
      error = "cannot finish " + path;
      return false;
    }
    return true;
  }

  bool insert_rows(sqlite3* database, const ReleaseInfo& release, std::string& error) {
    Statement records = prepare(database, "INSERT INTO records(number, callsign, record) VALUES(?1, ?2, ?3)");
    Statement names = prepare(database, "INSERT INTO names(position, last, first, initial, number) VALUES(?1, ?2, ?3, ?4, ?5)");
    Statement zips = prepare(database, "INSERT INTO zips(zip, info) VALUES(?1, ?2)");
    Statement meta = prepare(database, "INSERT INTO meta(key, value) VALUES(?1, ?2)");
    if (!records || !names || !zips || !meta) {
      error = std::string("callbook database: ") + sqlite3_errmsg(database);
      return false;
    }
    bool ok = true;
    for (std::size_t n = 0; ok && n < stations_.size(); ++n) {
      const std::uint8_t* record = stations_[n].record.data();
      sqlite3_bind_int64(records.get(), 1, static_cast<sqlite3_int64>(n));
      const std::string_view callsign = field_text(record, CALLSIGN_AT, CALLSIGN_SIZE);
      sqlite3_bind_blob(records.get(), 2, callsign.data(), static_cast<int>(callsign.size()), SQLITE_STATIC);
      sqlite3_bind_blob(records.get(), 3, record, common::CALLBOOK_RECORD_SIZE, SQLITE_STATIC);
      ok = step_done(records.get());
    }
    for (std::size_t i = 0; ok && i < name_order_.size(); ++i) {
      const std::uint8_t* record = stations_[name_order_[i]].record.data();
      const std::string_view last = field_text(record, LAST_AT, LAST_SIZE);
      const std::string_view first = field_text(record, FIRST_AT, FIRST_SIZE);
      const std::string_view initial = field_text(record, INITIAL_AT, INITIAL_SIZE);
      sqlite3_bind_int64(names.get(), 1, static_cast<sqlite3_int64>(i + 1));
      sqlite3_bind_blob(names.get(), 2, last.data(), static_cast<int>(last.size()), SQLITE_STATIC);
      sqlite3_bind_blob(names.get(), 3, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
      sqlite3_bind_blob(names.get(), 4, initial.data(), static_cast<int>(initial.size()), SQLITE_STATIC);
      sqlite3_bind_int64(names.get(), 5, name_order_[i]);
      ok = step_done(names.get());
    }
    for (auto it = zip_information_.begin(); ok && it != zip_information_.end(); ++it) {
      sqlite3_bind_text(zips.get(), 1, it->first.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(zips.get(), 2, it->second.c_str(), -1, SQLITE_STATIC);
      ok = step_done(zips.get());
    }
    // The ends of the two numbered tables, which the engine checks the count against.
    const std::string count = std::to_string(stations_.size());
    const std::string last_number = std::to_string(static_cast<std::int64_t>(stations_.size()) - 1);
    const std::pair<const char*, std::string> meta_rows[] = {{"format", CALLBOOK_FORMAT},
                                                             {META_RECORD_COUNT, count},
                                                             {"version_stamp", release.version_stamp},
                                                             {META_LAST_NUMBER, last_number},
                                                             {META_LAST_POSITION, count}};
    for (const auto& [key, value] : meta_rows) {
      if (!ok) break;
      sqlite3_bind_text(meta.get(), 1, key, -1, SQLITE_STATIC);
      sqlite3_bind_text(meta.get(), 2, value.c_str(), -1, SQLITE_STATIC);
      ok = step_done(meta.get());
    }
    if (!ok) error = std::string("callbook database: ") + sqlite3_errmsg(database);
    return ok;
  }

  bool write_date_files(const std::string& directory, const std::string& stamp_line, std::string& error) {
    std::vector<std::uint16_t> expiry, grant, birth;
    expiry.reserve(stations_.size());
    grant.reserve(stations_.size());
    birth.reserve(stations_.size());
    for (const PendingStation& station : stations_) {
      expiry.push_back(station.expiry);
      grant.push_back(station.grant);
      birth.push_back(station.birth_day);
    }
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"samdbx.dat", make_packed_date_file(stamp_line, expiry)},
        {"samdbi.dat", make_packed_date_file(stamp_line, grant)},
        {"samdbb.dat", make_birth_day_file(stamp_line, birth)}};
    for (const auto& [name, bytes] : files) {
      const std::string path = directory + "/" + name;
      if (!write_whole_file(path, bytes.data(), bytes.size())) {
        error = "cannot write " + path;
        return false;
      }
    }
    return true;
  }

  bool write_stamp_and_manifest(const std::string& directory, const std::string& stamp_line,
                                const ReleaseInfo& release, std::string& error) {
    const std::string count = std::to_string(stations_.size());
    const std::string samdb1 = stamp_line + count + "\r\n";
    const platform::LocalTime now = platform::local_time_now();
    char built[32];
    std::snprintf(built, sizeof built, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    std::map<std::string, std::string> manifest = release.manifest;
    manifest["version_stamp"] = stamp_line.substr(0, stamp_line.find_first_of("\r\n"));
    manifest["records"] = count;
    manifest["built"] = built;
    std::string manifest_text;
    for (const auto& [key, value] : manifest) manifest_text += key + " = " + value + "\n";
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
  std::vector<PendingStation> stations_;
  std::vector<std::uint32_t> name_order_;  // record numbers in name-index order
  std::map<std::string, std::string> zip_information_;
  bool zip_information_given_ = false;
};

}  // namespace

std::unique_ptr<CallbookWriter> CallbookWriter::create(const std::string& directory) {
  return std::make_unique<SqliteCallbookWriter>(directory);
}

}  // namespace samapi
