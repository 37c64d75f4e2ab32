// The writer of a daily's release as a layer over the weekly's callbook. The stations
// of the whole release come twice in callsign order. The first time they are set
// beside the base's records (in the same order) to find what the layer holds and how
// the base's record numbers move; then the base's name index is merged with the
// layer's names to give the positions and groups. The second time the layer's records
// are written with their numbers, positions and groups, and every station's dates go
// to the date files. Only the layer's stations are held in memory, by their names.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/le_bytes.h"
#include "platform/dos_path.h"
#include "samapi/engine/callbook_schema.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/engine/release_files.h"
#include "samapi/engine/sqlite_handle.h"
#include "samapi/engine/station_text.h"

namespace samapi {

namespace {

constexpr std::size_t NUMBER_AT = common::CALLBOOK_RECORD_NUMBER_OFFSET;
constexpr std::size_t POSITION_AT = common::CALLBOOK_NAME_POSITION_OFFSET;
constexpr std::size_t GROUP_AT = common::CALLBOOK_NAME_GROUP_OFFSET;
// Everything of a record but the three values the release's order gives it.
constexpr std::size_t OWN_BYTES_AT = GROUP_AT + 4;

constexpr const char* LAYER_SETTINGS_SQL =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-2048;"
    " PRAGMA temp_store=FILE; PRAGMA threads=0;";
constexpr const char* BASE_SETTINGS_SQL = "PRAGMA cache_size=-2048;";

bool step_done(sqlite3_stmt* statement) {
  const bool ok = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return ok;
}

std::string column_bytes(sqlite3_stmt* row, int column) {
  const void* bytes = sqlite3_column_blob(row, column);
  return bytes
             ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
             : std::string();
}

// A station's details and dates as one text, to be set beside a details row's.
std::string details_text(const StationEntry& station) {
  const StationDetails& d = station.details;
  std::string text = std::to_string(d.usi);
  for (const std::string* part : {&d.frn, &d.applicant_type, &d.trustee_callsign, &d.trustee_name, &d.previous_callsign,
                                  &d.previous_class, &d.attention, &d.qualifications})
    text.append(1, '\x1F').append(*part);
  for (const CivilDate& date : {station.grant, station.expiry, d.last_action})
    text.append(1, '\x1F').append(std::to_string(date_key(date)));
  return text;
}

// The same text of a details row from column first on; empty for none.
std::string details_text(sqlite3_stmt* row, int first) {
  if (sqlite3_column_type(row, first) == SQLITE_NULL) return std::string();
  std::string text = std::to_string(sqlite3_column_int64(row, first));
  for (int column = first + 1; column < first + 9; ++column) text.append(1, '\x1F').append(column_bytes(row, column));
  for (int column = first + 9; column < first + 12; ++column)
    text.append(1, '\x1F').append(std::to_string(sqlite3_column_int64(row, column)));
  return text;
}

// Where a run of the base's values begins in the release: base value base_from is
// merged_from, and so on up to the next run.
struct Shift {
  std::int64_t merged_from;
  std::int64_t base_from;
};

// Adds a run when the shift of base value base_at merged_at differs from the last run's.
void note_shift(std::vector<Shift>& shifts, std::int64_t merged_at, std::int64_t base_at) {
  if (shifts.empty() || shifts.back().merged_from - shifts.back().base_from != merged_at - base_at)
    shifts.push_back({merged_at, base_at});
}

std::int64_t shifted(const std::vector<Shift>& shifts, std::int64_t base_value) {
  auto after = std::upper_bound(shifts.begin(), shifts.end(), base_value,
                                [](std::int64_t value, const Shift& shift) { return value < shift.base_from; });
  if (after == shifts.begin()) return base_value;
  --after;
  return base_value + after->merged_from - after->base_from;
}

// A station of the layer, known by its name key and its number in the release.
struct LayerName {
  std::string key;  // name_key of its record
  std::int64_t number;
  std::string callsign;
  std::int32_t position = 0;
  std::int32_t group = 0;
};

class LayerWriter final : public CallbookWriter {
 public:
  LayerWriter(std::string directory, std::string base_directory)
      : directory_(std::move(directory)), base_directory_(std::move(base_directory)) {}

  void add_station(const StationEntry& station) override {
    if (!error_.empty() || !open()) return;
    const common::CallbookRecord fields = make_callbook_record(station);
    if (fields.callsign[0] == '\0') return;
    Pending next;
    common::encode_callbook_record(fields, next.record.data());
    next.grant = pack_date(station.grant);
    next.expiry = pack_date(station.expiry);
    next.birth = static_cast<std::uint16_t>(day_of_year(station.birth));
    next.station = station;
    if (has_pending_) {
      const std::string_view callsign = record_callsign(next.record.data());
      const std::string_view pending = record_callsign(pending_.record.data());
      if (callsign < pending) {
        error_ = "callbook writer: station " + std::string(callsign) + " came after " + std::string(pending) +
                 ", out of callsign order";
        return;
      }
      if (callsign != pending && !take(pending_)) return;
    }
    pending_ = std::move(next);
    has_pending_ = true;
  }

  bool start_records(std::string& error) override {
    if (naming_done_) error_ = "callbook writer: the stations can be given again only once";
    if (!error_.empty() || !open() || !take_pending() || !mask_rest_of_base() || !merge_names() || !write_shifts()) {
      error = error_;
      return false;
    }
    naming_done_ = true;
    return true;
  }

  void set_zip_information(const std::map<std::string, std::string>& zip_texts) override {
    files_.set_zip_information(zip_texts);
  }

  bool finish(const ReleaseInfo& release, std::string& error) override {
    std::string stamp_line;
    if (!stamp_line_of(release, stamp_line, error)) return false;
    if (!naming_done_ && error_.empty()) error_ = "callbook writer: the stations in callsign order must be given twice";
    if (error_.empty() && (!take_pending() || written_ != count_ || next_layer_ != layer_.size()))
      not_the_same_stations();
    if (!error_.empty() || !files_.close(stamp_line, error_) ||
        !files_.write_zips_over(base_db_.get(), layer_db_.get(), error_) || !write_meta(release) ||
        !execute_sql(layer_db_.get(), "COMMIT;", error_)) {
      error = error_;
      return false;
    }
    add_record_.reset();
    add_details_.reset();
    add_name_.reset();
    base_rows_.reset();
    base_db_.reset();
    return close_written(layer_db_, host_directory_ + "/" + CALLBOOK_LAYER_NAME, error) &&
           files_.write_stamp_and_manifest(stamp_line, release, count_, error);
  }

 private:
  struct Pending {
    std::array<std::uint8_t, common::CALLBOOK_RECORD_SIZE> record{};
    std::uint16_t grant = 0, expiry = 0, birth = 0;
    StationEntry station;
  };

  bool failed(sqlite3* database) {
    error_ = std::string("callbook database: ") + sqlite3_errmsg(database);
    return false;
  }

  bool not_the_same_stations() {
    error_ = "callbook writer: the stations given the second time are not those of the first";
    return false;
  }

  // Links the base into the new release and reads it from there, so that the release
  // and what it was written against are the same file; creates the layer.
  bool open() {
    if (layer_db_) return true;
    if (!error_.empty()) return false;
    const std::optional<std::string> directory = platform::resolve_dos_path(directory_);
    const std::optional<std::string> base_directory = platform::resolve_dos_path(base_directory_);
    if (!directory || !base_directory) {
      error_ = "cannot reach " + (directory ? base_directory_ : directory_);
      return false;
    }
    host_directory_ = *directory;
    const std::string base = host_directory_ + "/" + CALLBOOK_DATABASE_NAME;
    const std::string live_base = *base_directory + "/" + CALLBOOK_DATABASE_NAME;
    if (link(live_base.c_str(), base.c_str()) != 0) {
      error_ = "cannot link " + live_base + " to " + base + ": " + std::strerror(errno);
      return false;
    }
    if (!open_base(base) || !open_layer()) return false;
    return files_.open(host_directory_, error_) && step_base();
  }

  bool open_base(const std::string& path) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(read_only_uri(path).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    base_db_.reset(raw);
    if (opened != SQLITE_OK || !execute_sql(raw, BASE_SETTINGS_SQL, error_)) return failed(raw);
    Statement meta = prepare(raw, "SELECT key, value FROM meta WHERE key IN ('version_stamp', 'record_count')");
    if (!meta) return failed(raw);
    while (sqlite3_step(meta.get()) == SQLITE_ROW) {
      const std::string key = column_bytes(meta.get(), 0);
      (key == "version_stamp" ? base_stamp_ : base_count_) = column_bytes(meta.get(), 1);
    }
    base_rows_ = prepare(raw,
                         "SELECT r.number, r.callsign, r.record, d.usi, d.frn, d.applicant_type, d.trustee_call,"
                         " d.trustee_name, d.previous_call, d.previous_class, d.attention, d.qualifications,"
                         " d.grant_date, d.expiry_date, d.last_action"
                         " FROM records AS r LEFT JOIN details AS d ON d.callsign = r.callsign ORDER BY r.number");
    if (!base_rows_ || base_stamp_.empty() || base_count_.empty()) {
      error_ = path + ": not a callbook a layer can be written over";
      return false;
    }
    return true;
  }

  bool open_layer() {
    const std::string path = host_directory_ + "/" + CALLBOOK_LAYER_NAME;
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    layer_db_.reset(raw);
    if (opened != SQLITE_OK) {
      error_ = "cannot create " + path;
      return false;
    }
    const std::string settings =
        std::string(LAYER_SETTINGS_SQL) + "PRAGMA application_id=" + std::to_string(CALLBOOK_APPLICATION_ID) + ";";
    // Every table is filled in the order of its key and its indexes.
    if (!execute_sql(raw, settings.c_str(), error_) || !execute_sql(raw, "BEGIN;", error_) ||
        !execute_sql(raw, CALLBOOK_TABLES_SQL, error_) || !execute_sql(raw, CALLBOOK_INDEXES_SQL, error_) ||
        !execute_sql(raw, LAYER_TABLES_SQL, error_) || !execute_sql(raw, LAYER_INDEXES_SQL, error_))
      return false;
    add_record_ = prepare(raw, "INSERT INTO records(number, callsign, record) VALUES(?1, ?2, ?3)");
    add_details_ = prepare(raw, INSERT_DETAILS_SQL);
    add_name_ = prepare(raw, "INSERT INTO names(position, last, first, initial, number) VALUES(?1, ?2, ?3, ?4, ?5)");
    return (add_record_ && add_details_ && add_name_) || failed(raw);
  }

  bool step_base() {
    const int stepped = sqlite3_step(base_rows_.get());
    base_has_row_ = stepped == SQLITE_ROW;
    if (!base_has_row_ && stepped != SQLITE_DONE) return failed(base_db_.get());
    if (!base_has_row_) return true;
    base_callsign_ = column_bytes(base_rows_.get(), 1);
    if (sqlite3_column_bytes(base_rows_.get(), 2) != static_cast<int>(common::CALLBOOK_RECORD_SIZE)) {
      error_ = "callbook database: a record of the base is damaged";
      return false;
    }
    return true;
  }

  std::int64_t base_number() const { return sqlite3_column_int64(base_rows_.get(), 0); }

  bool take_pending() {
    const bool ok = !has_pending_ || take(pending_);
    has_pending_ = false;
    return ok;
  }

  bool take(const Pending& station) { return naming_done_ ? write_station(station) : place(station); }

  // The first time through: the station is the base's record as it was, or it goes to
  // the layer (and the base's record of its callsign, if any, is masked).
  bool place(const Pending& station) {
    const std::int64_t n = count_++;
    const std::string_view callsign = record_callsign(station.record.data());
    while (base_has_row_ && std::string_view(base_callsign_) < callsign) {
      masked_.push_back(base_number());
      if (!step_base()) return false;
    }
    if (base_has_row_ && base_callsign_ == callsign) {
      const auto* base = static_cast<const std::uint8_t*>(sqlite3_column_blob(base_rows_.get(), 2));
      const bool same = std::memcmp(base + OWN_BYTES_AT, station.record.data() + OWN_BYTES_AT,
                                    common::CALLBOOK_RECORD_SIZE - OWN_BYTES_AT) == 0 &&
                        details_text(base_rows_.get(), 3) == details_text(station.station);
      const std::int64_t b = base_number();
      if (!step_base()) return false;
      if (same) {
        note_shift(number_shifts_, n, b);
        return true;
      }
      masked_.push_back(b);
    }
    layer_.push_back({name_key(station.record.data()), n, std::string(callsign)});
    return true;
  }

  bool mask_rest_of_base() {
    while (base_has_row_) {
      masked_.push_back(base_number());
      if (!step_base()) return false;
    }
    return true;
  }

  // Walks the base's name index, its masked entries left out, beside the layer's names
  // in the same order: each entry's place in the walk is its position in the release,
  // and each new last name a new group.
  bool merge_names() {
    std::sort(layer_.begin(), layer_.end(), [](const LayerName& a, const LayerName& b) {
      return a.key != b.key ? a.key < b.key : a.number < b.number;
    });
    Statement names =
        prepare(base_db_.get(), "SELECT position, last, first, initial, number FROM names ORDER BY position");
    if (!names) return failed(base_db_.get());
    std::size_t next = 0;
    std::int64_t base_group = 0;
    std::string base_last;
    bool base_row = false;
    std::string base_key;
    std::int64_t base_position = 0, base_merged_number = 0;
    auto step_names = [&] {
      const int stepped = sqlite3_step(names.get());
      base_row = stepped == SQLITE_ROW;
      if (!base_row) return stepped == SQLITE_DONE || failed(base_db_.get());
      base_position = sqlite3_column_int64(names.get(), 0);
      const std::string last = column_bytes(names.get(), 1);
      if (base_position == 1 || last != base_last) ++base_group;
      base_last = last;
      base_key = last + '\0' + column_bytes(names.get(), 2) + '\0' + column_bytes(names.get(), 3) + '\0';
      base_merged_number = shifted(number_shifts_, sqlite3_column_int64(names.get(), 4));
      return true;
    };
    if (!step_names()) return false;
    std::int64_t position = 0, group = 0;
    std::string last;
    auto next_entry = [&](const std::string& key) {
      const std::string entry_last = key.substr(0, key.find('\0'));
      if (++position == 1 || entry_last != last) ++group;
      last = entry_last;
    };
    while (base_row || next < layer_.size()) {
      const bool base_first = base_row && (next == layer_.size() || base_key < layer_[next].key ||
                                           (base_key == layer_[next].key && base_merged_number < layer_[next].number));
      if (base_first) {
        const std::int64_t base_number = sqlite3_column_int64(names.get(), 4);
        if (!std::binary_search(masked_.begin(), masked_.end(), base_number)) {
          next_entry(base_key);
          note_shift(position_shifts_, position, base_position);
          note_shift(group_shifts_, group, base_group);
        }
        if (!step_names()) return false;
        continue;
      }
      LayerName& name = layer_[next++];
      next_entry(name.key);
      name.position = static_cast<std::int32_t>(position);
      name.group = static_cast<std::int32_t>(group);
      if (!add_name(name)) return false;
    }
    std::sort(layer_.begin(), layer_.end(), [](const LayerName& a, const LayerName& b) { return a.number < b.number; });
    return true;
  }

  bool add_name(const LayerName& name) {
    const std::size_t first_at = name.key.find('\0') + 1, initial_at = name.key.find('\0', first_at) + 1;
    const std::string_view key = name.key;
    const std::string_view parts[] = {key.substr(0, first_at - 1), key.substr(first_at, initial_at - 1 - first_at),
                                      key.substr(initial_at, key.size() - 1 - initial_at)};
    sqlite3_stmt* insert = add_name_.get();
    sqlite3_bind_int64(insert, 1, name.position);
    for (int i = 0; i < 3; ++i)
      sqlite3_bind_blob(insert, i + 2, parts[i].data(), static_cast<int>(parts[i].size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 5, name.number);
    return step_done(insert) || failed(layer_db_.get());
  }

  bool write_shifts() {
    Statement mask = prepare(layer_db_.get(), "INSERT INTO masked(base_number) VALUES(?1)");
    if (!mask) return failed(layer_db_.get());
    for (std::int64_t number : masked_) {
      sqlite3_bind_int64(mask.get(), 1, number);
      if (!step_done(mask.get())) return failed(layer_db_.get());
    }
    const std::pair<const char*, const std::vector<Shift>*> tables[] = {
        {"number_shift", &number_shifts_}, {"position_shift", &position_shifts_}, {"group_shift", &group_shifts_}};
    for (const auto& [table, shifts] : tables) {
      Statement insert =
          prepare(layer_db_.get(), std::string("INSERT INTO ") + table + "(merged_from, base_from) VALUES(?1, ?2)");
      if (!insert) return failed(layer_db_.get());
      for (const Shift& shift : *shifts) {
        sqlite3_bind_int64(insert.get(), 1, shift.merged_from);
        sqlite3_bind_int64(insert.get(), 2, shift.base_from);
        if (!step_done(insert.get())) return failed(layer_db_.get());
      }
    }
    return true;
  }

  // The second time through: the layer's stations are written, every station's dates.
  bool write_station(const Pending& station) {
    const std::int64_t n = written_++;
    if (next_layer_ < layer_.size() && layer_[next_layer_].number == n) {
      const LayerName& name = layer_[next_layer_++];
      const std::string_view callsign = record_callsign(station.record.data());
      if (callsign != name.callsign) return not_the_same_stations();
      std::array<std::uint8_t, common::CALLBOOK_RECORD_SIZE> record = station.record;
      common::store_i32(record.data() + NUMBER_AT, static_cast<std::int32_t>(n));
      common::store_i32(record.data() + POSITION_AT, name.position);
      common::store_i32(record.data() + GROUP_AT, name.group);
      sqlite3_bind_int64(add_record_.get(), 1, n);
      sqlite3_bind_blob(add_record_.get(), 2, callsign.data(), static_cast<int>(callsign.size()), SQLITE_STATIC);
      sqlite3_bind_blob(add_record_.get(), 3, record.data(), common::CALLBOOK_RECORD_SIZE, SQLITE_STATIC);
      bind_details(add_details_.get(), callsign, station.station);
      if (!step_done(add_record_.get()) || !step_done(add_details_.get())) return failed(layer_db_.get());
    }
    files_.add(station.record.data(), station.grant, station.expiry, station.birth);
    return true;
  }

  bool write_meta(const ReleaseInfo& release) {
    Statement meta = prepare(layer_db_.get(), "INSERT INTO meta(key, value) VALUES(?1, ?2)");
    if (!meta) return failed(layer_db_.get());
    const std::pair<const char*, std::string> rows[] = {{"format", CALLBOOK_LAYER_FORMAT},
                                                        {META_RECORD_COUNT, std::to_string(count_)},
                                                        {"version_stamp", release.version_stamp},
                                                        {META_BASE_STAMP, base_stamp_},
                                                        {META_BASE_COUNT, base_count_}};
    for (const auto& [key, value] : rows) {
      sqlite3_bind_text(meta.get(), 1, key, -1, SQLITE_STATIC);
      sqlite3_bind_text(meta.get(), 2, value.c_str(), -1, SQLITE_STATIC);
      if (!step_done(meta.get())) return failed(layer_db_.get());
    }
    return true;
  }

  std::string directory_;
  std::string base_directory_;
  std::string host_directory_;
  Database base_db_;
  Database layer_db_;
  Statement base_rows_;
  Statement add_record_;
  Statement add_details_;
  Statement add_name_;
  bool base_has_row_ = false;
  std::string base_callsign_;
  std::string base_stamp_;
  std::string base_count_;
  Pending pending_;
  bool has_pending_ = false;
  bool naming_done_ = false;
  std::int64_t count_ = 0;    // stations of the release, the first time through
  std::int64_t written_ = 0;  // the same, the second time
  std::vector<std::int64_t> masked_;
  std::vector<Shift> number_shifts_, position_shifts_, group_shifts_;
  std::vector<LayerName> layer_;
  std::size_t next_layer_ = 0;
  ReleaseFiles files_;
  std::string error_;
};

std::optional<std::int64_t> meta_count(sqlite3* database, const char* key) {
  Statement query = prepare(database, "SELECT value FROM meta WHERE key = ?1");
  if (!query) return std::nullopt;
  sqlite3_bind_text(query.get(), 1, key, -1, SQLITE_STATIC);
  if (sqlite3_step(query.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(query.get(), 0);
}

Database open_read_only(const std::string& path) {
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(read_only_uri(path).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  Database database(raw);
  if (opened != SQLITE_OK) database.reset();
  return database;
}

}  // namespace

std::unique_ptr<CallbookWriter> CallbookWriter::create_layer(const std::string& directory,
                                                             const std::string& base_directory) {
  return std::make_unique<LayerWriter>(directory, base_directory);
}

std::optional<LayerBase> layer_base_of(const std::string& directory) {
  const std::optional<std::string> host = platform::resolve_dos_path(directory);
  if (!host || !platform::file_exists(*host + "/" + CALLBOOK_DATABASE_NAME)) return std::nullopt;
  Database base = open_read_only(*host + "/" + CALLBOOK_DATABASE_NAME);
  if (!base || single_integer(base.get(), "PRAGMA application_id") != CALLBOOK_APPLICATION_ID) return std::nullopt;
  const bool has_details =
      single_integer(base.get(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'details'")
          .value_or(0) > 0;
  const std::optional<std::int64_t> records = meta_count(base.get(), META_RECORD_COUNT);
  if (!has_details || !records || !meta_count(base.get(), META_LAST_NUMBER)) return std::nullopt;
  LayerBase found;
  found.base_records = *records;
  const std::string layer_path = *host + "/" + CALLBOOK_LAYER_NAME;
  if (platform::file_exists(layer_path)) {
    Database layer = open_read_only(layer_path);
    const std::optional<std::int64_t> held =
        layer ? single_integer(layer.get(), "SELECT count(*) FROM records") : std::nullopt;
    if (!held) return std::nullopt;
    found.layer_records = *held;
  }
  return found;
}

}  // namespace samapi
