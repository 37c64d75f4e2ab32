// The callbook engine over SQLite: answers the seven SAMAPI requests from the prepared
// statements of one read-only connection, kept for the life of the engine.
//
// Reply statuses: 0 found, 1 not found (a name find then carries the nearest entry),
// 2 a request that cannot be answered (unknown function code, request too short, record
// number or position out of range, unknown selector or zip code), 3 a database that
// fails while answering. SAMAPI_VERSION answers 100, that is version 1.00.
#include "samapi/engine/engine.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>

#include "common/ascii.h"
#include "common/callbook_record.h"
#include "common/le_bytes.h"
#include "common/name_compare.h"
#include "common/samapi_request.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "samapi/engine/callbook_schema.h"
#include "samapi/engine/daily_layer.h"
#include "samapi/engine/direct_path_vfs.h"
#include "samapi/engine/sqlite_handle.h"

namespace samapi {

namespace {

constexpr std::uint8_t STATUS_FOUND = common::REPLY_STATUS_FOUND;
constexpr std::uint8_t STATUS_NOT_FOUND = common::REPLY_STATUS_NOT_FOUND;
constexpr std::uint8_t STATUS_REFUSED = common::REPLY_STATUS_REFUSED;
constexpr std::uint8_t STATUS_DATABASE_FAILURE = common::REPLY_STATUS_DATABASE_FAILURE;
constexpr std::uint16_t ENGINE_VERSION = 100;

// A text of a request field in upper case.
std::string upper_case(const char* text) {
  std::string upper(text);
  for (char& c : upper) {
    c = common::ascii_upper(c);
  }
  return upper;
}

// The reply being built: the largest reply any request calls for, cut to the caller's
// buffer when it is copied out.
struct Reply {
  std::uint8_t bytes[common::SAMAPI_RECORD_REPLY_SIZE] = {};
  std::size_t size = common::SAMAPI_SHORT_REPLY_SIZE;

  void status_only(std::uint8_t status, std::size_t reply_size) {
    std::memset(bytes, 0, sizeof bytes);
    bytes[common::REPLY_STATUS_OFFSET] = status;
    size = reply_size;
  }
};

// A seek of the name index: the first entry, in index order, that meets the condition.
// Over a daily's layer, the base's index is sought without the entries the layer masks,
// and the layer's own index beside it.
enum class NameIndex { alone, base_under_layer, layer };
std::string name_seek(const char* condition, NameIndex index = NameIndex::alone) {
  const char* from = index == NameIndex::layer ? "layer.names" : "main.names";
  const char* unmasked =
      index == NameIndex::base_under_layer ? " AND number NOT IN (SELECT base_number FROM layer.masked)" : "";
  return std::string("SELECT position, number, last, first, initial FROM ") + from + " WHERE " + condition + unmasked +
         " ORDER BY last, first, initial, number LIMIT 1";
}

class SqliteEngine final : public Engine {
 private:
  // A run of the lookup server asks only a few kinds of request, so each statement is
  // prepared at its first use rather than all of them at every start.
  sqlite3_stmt* use(LazyStatement& lazy) { return lazy.get(database_.get()); }

  // The three seeks of the name index, each a statement alone or, over a daily's
  // layer, one on the base and one on the layer.
  struct NameSeek {
    LazyStatement alone, base, layer;
    explicit NameSeek(const char* condition)
        : alone(name_seek(condition)),
          base(name_seek(condition, NameIndex::base_under_layer)),
          layer(name_seek(condition, NameIndex::layer)) {}
  };

 public:
  // layer_path: the daily's layer over the callbook at path, empty for none.
  static std::unique_ptr<SqliteEngine> open_database(const std::string& path, const std::string& layer_path);

  void answer(const std::uint8_t* request, std::size_t request_size, std::uint8_t* reply,
              std::size_t reply_size) override {
    Reply out;
    if (request == nullptr || request_size == 0) {
      out.status_only(STATUS_REFUSED, common::SAMAPI_SHORT_REPLY_SIZE);
    } else {
      dispatch(request, request_size, out);
    }
    if (reply != nullptr) std::memcpy(reply, out.bytes, out.size < reply_size ? out.size : reply_size);
  }

 private:
  void dispatch(const std::uint8_t* request, std::size_t request_size, Reply& out) {
    const std::size_t record_reply = common::SAMAPI_RECORD_REPLY_SIZE;
    switch (request[common::REQUEST_CODE_OFFSET]) {
      case common::SAMAPI_VERSION:
        out.status_only(STATUS_FOUND, common::SAMAPI_SHORT_REPLY_SIZE);
        common::store_u16(out.bytes + common::REPLY_DATA_OFFSET, ENGINE_VERSION);
        return;
      case common::SAMAPI_RECORD_COUNT:
        out.status_only(STATUS_FOUND, common::SAMAPI_SHORT_REPLY_SIZE);
        common::store_i32(out.bytes + common::REPLY_DATA_OFFSET, record_count_);
        return;
      case common::SAMAPI_FIND_CALL:
        if (request_size < common::FIND_CALL_REQUEST_SIZE) return out.status_only(STATUS_REFUSED, record_reply);
        return find_call(upper_case(common::decode_request_callsign(request).text), out);
      case common::SAMAPI_GET_RECORD:
        if (request_size < common::NUMBER_REQUEST_SIZE) return out.status_only(STATUS_REFUSED, record_reply);
        return get_record(common::decode_request_number(request), out);
      case common::SAMAPI_FIND_NAME: {
        if (request_size < common::FIND_NAME_REQUEST_SIZE) return out.status_only(STATUS_REFUSED, record_reply);
        const common::RequestNames names = common::decode_request_names(request);
        return find_name(common::decode_request_selector(request), upper_case(names.last_name),
                         upper_case(names.first_name), out);
      }
      case common::SAMAPI_GET_NAME_ENTRY:
        if (request_size < common::NUMBER_REQUEST_SIZE) return out.status_only(STATUS_REFUSED, record_reply);
        return get_name_entry(common::decode_request_number(request), out);
      case common::SAMAPI_ZIP_LOOKUP:
        if (request_size < common::ZIP_REQUEST_SIZE) {
          return out.status_only(STATUS_REFUSED, common::SAMAPI_ZIP_REPLY_SIZE);
        }
        return zip_lookup(upper_case(common::decode_request_zip_text(request).text), out);
      default: out.status_only(STATUS_REFUSED, common::SAMAPI_SHORT_REPLY_SIZE);
    }
  }

  // Copies the record blob the statement's first column holds into the reply.
  bool take_record(sqlite3_stmt* statement, std::uint8_t status, Reply& out) {
    const void* blob = sqlite3_column_blob(statement, 0);
    if (blob == nullptr || sqlite3_column_bytes(statement, 0) != static_cast<int>(common::CALLBOOK_RECORD_SIZE)) {
      return false;
    }
    out.status_only(status, common::SAMAPI_RECORD_REPLY_SIZE);
    std::memcpy(out.bytes + common::REPLY_DATA_OFFSET, blob, common::CALLBOOK_RECORD_SIZE);
    return true;
  }

  // Runs a statement expected to give one record: 1 taken, 0 no row, -1 failure.
  int step_record(sqlite3_stmt* statement, std::uint8_t status, Reply& out) {
    const int stepped = sqlite3_step(statement);
    int result = -1;
    if (stepped == SQLITE_DONE) result = 0;
    else if (stepped == SQLITE_ROW && take_record(statement, status, out)) result = 1;
    sqlite3_reset(statement);
    return result;
  }

  void finish(int stepped, std::uint8_t missing_status, Reply& out) {
    if (stepped == 0) out.status_only(missing_status, common::SAMAPI_RECORD_REPLY_SIZE);
    if (stepped < 0) out.status_only(STATUS_DATABASE_FAILURE, common::SAMAPI_RECORD_REPLY_SIZE);
  }

  void find_call(const std::string& callsign, Reply& out) {
    if (layer_) {
      out.status_only(STATUS_FOUND, common::SAMAPI_RECORD_REPLY_SIZE);
      const int in_layer = layer_->record_by_callsign(callsign, out.bytes + common::REPLY_DATA_OFFSET);
      if (in_layer != 0) return finish(in_layer, STATUS_NOT_FOUND, out);
    }
    bind_bytes(use(by_callsign_), 1, callsign);
    finish(moved_by_layer(step_record(use(by_callsign_), STATUS_FOUND, out), out), STATUS_NOT_FOUND, out);
  }

  // A record of the base just taken into out, given its place in a daily's release.
  int moved_by_layer(int stepped, Reply& out) {
    if (stepped != 1 || !layer_) return stepped;
    return layer_->patch_base_record(out.bytes + common::REPLY_DATA_OFFSET);
  }

  // Record number of a daily's release: the layer's, or the base's it comes from.
  int layered_record(std::int64_t number, std::uint8_t status, Reply& out) {
    out.status_only(status, common::SAMAPI_RECORD_REPLY_SIZE);
    const int in_layer = layer_->record_by_number(number, out.bytes + common::REPLY_DATA_OFFSET);
    if (in_layer != 0) return in_layer;
    const std::int64_t base = layer_->base_number_of(number);
    if (base < 0) return -1;
    sqlite3_bind_int64(use(by_number_), 1, base);
    return moved_by_layer(step_record(use(by_number_), status, out), out);
  }

  // A walk of the callbook asks for every record in turn, so the cursor is left on the
  // row it gave: the next number is one more step, where a fresh seek would descend the
  // table again and open a read transaction each time. Any other number seeks afresh.
  // The first row at or after the number is the record only when the numbers match.
  void get_record(std::int32_t number, Reply& out) {
    if (number < 0 || number >= record_count_) return out.status_only(STATUS_REFUSED, common::SAMAPI_RECORD_REPLY_SIZE);
    if (layer_) return finish(layered_record(number, STATUS_FOUND, out), STATUS_DATABASE_FAILURE, out);
    sqlite3_stmt* cursor = use(from_number_);
    if (number != cursor_next_) {
      sqlite3_reset(cursor);
      sqlite3_bind_int64(cursor, 1, number);
    }
    cursor_next_ = -1;
    const int stepped = sqlite3_step(cursor);
    if (stepped == SQLITE_ROW && sqlite3_column_int64(cursor, 1) == number && take_record(cursor, STATUS_FOUND, out)) {
      cursor_next_ = static_cast<std::int64_t>(number) + 1;
      return;
    }
    sqlite3_reset(cursor);
    out.status_only(STATUS_DATABASE_FAILURE, common::SAMAPI_RECORD_REPLY_SIZE);
  }

  void get_name_entry(std::int32_t position, Reply& out) {
    if (position < 1 || position > record_count_) {
      return out.status_only(STATUS_REFUSED, common::SAMAPI_RECORD_REPLY_SIZE);
    }
    finish(entry_at(position, STATUS_FOUND, out), STATUS_DATABASE_FAILURE, out);
  }

  int entry_at(std::int64_t position, std::uint8_t status, Reply& out) {
    if (layer_) {
      out.status_only(status, common::SAMAPI_RECORD_REPLY_SIZE);
      const int in_layer = layer_->record_at_position(position, out.bytes + common::REPLY_DATA_OFFSET);
      if (in_layer != 0) return in_layer;
      position = layer_->base_position_of(position);
      if (position < 0) return -1;
    }
    sqlite3_bind_int64(use(by_position_), 1, position);
    return moved_by_layer(step_record(use(by_position_), status, out), out);
  }

  // An entry of the name index as its covering index gives it, without the record.
  struct IndexEntry {
    std::int64_t position = 0;  // 0: no entry, -1: the database failed
    std::int64_t number = 0;
    std::string last;
    std::string first;
    std::string initial;
  };

  static IndexEntry seek(sqlite3_stmt* statement) {
    IndexEntry entry;
    const int stepped = sqlite3_step(statement);
    if (stepped == SQLITE_ROW) {
      entry.position = sqlite3_column_int64(statement, 0);
      entry.number = sqlite3_column_int64(statement, 1);
      entry.last = column_bytes(statement, 2);
      entry.first = column_bytes(statement, 3);
      entry.initial = column_bytes(statement, 4);
    } else if (stepped != SQLITE_DONE) {
      entry.position = -1;
    }
    sqlite3_reset(statement);
    return entry;
  }

  static std::string column_bytes(sqlite3_stmt* statement, int column) {
    const void* bytes = sqlite3_column_blob(statement, column);
    return bytes ? std::string(static_cast<const char*>(bytes), sqlite3_column_bytes(statement, column)) : "";
  }

  static IndexEntry failed_entry() {
    IndexEntry entry;
    entry.position = -1;
    return entry;
  }

  IndexEntry seek_names(NameSeek& seek_kind, const std::string& last, const std::string* first) {
    auto run = [&](LazyStatement& lazy) {
      bind_bytes(use(lazy), 1, last);
      if (first) bind_bytes(use(lazy), 2, *first);
      return seek(use(lazy));
    };
    if (!layer_) return run(seek_kind.alone);
    IndexEntry base = run(seek_kind.base);
    const IndexEntry layered = run(seek_kind.layer);
    if (base.position < 0 || layered.position < 0) return failed_entry();
    if (base.position > 0) {
      base.position = layer_->merged_position(base.position);
      base.number = layer_->merged_number(base.number);
      if (base.position < 0 || base.number < 0) return failed_entry();
    }
    if (layered.position == 0) return base;
    if (base.position == 0) return layered;
    const auto key = [](const IndexEntry& e) { return std::tie(e.last, e.first, e.initial, e.number); };
    return key(layered) < key(base) ? layered : base;
  }

  IndexEntry seek_last(const std::string& last) { return seek_names(seek_last_, last, nullptr); }
  IndexEntry seek_full(const std::string& last, const std::string& first) {
    return seek_names(seek_full_, last, &first);
  }
  IndexEntry seek_after_last(const std::string& last) { return seek_names(seek_after_last_, last, nullptr); }

  // Answers a name find with the entry chosen: the record it points at, or for no entry
  // the nearest one, the last of the index (an empty index answers status 1 with a
  // zeroed record).
  void answer_entry(const IndexEntry& entry, std::uint8_t status, Reply& out) {
    if (entry.position < 0) return out.status_only(STATUS_DATABASE_FAILURE, common::SAMAPI_RECORD_REPLY_SIZE);
    if (entry.position == 0) {
      if (record_count_ == 0) return out.status_only(STATUS_NOT_FOUND, common::SAMAPI_RECORD_REPLY_SIZE);
      return finish(entry_at(record_count_, STATUS_NOT_FOUND, out), STATUS_DATABASE_FAILURE, out);
    }
    if (layer_) return finish(layered_record(entry.number, status, out), STATUS_DATABASE_FAILURE, out);
    sqlite3_bind_int64(use(by_number_), 1, entry.number);
    finish(step_record(use(by_number_), status, out), STATUS_DATABASE_FAILURE, out);
  }

  void find_name(std::uint16_t selector, const std::string& last, const std::string& first, Reply& out) {
    if (selector == common::SELECTOR_LAST_NAME) return find_last_name(last, out);
    if (selector == common::SELECTOR_LAST_AND_FIRST_NAME) return find_full_name(last, first, out);
    out.status_only(STATUS_REFUSED, common::SAMAPI_RECORD_REPLY_SIZE);
  }

  // Entries whose last name matches the key form one run of the index from the first
  // last name at or after it: the key itself, then the key followed by a blank and more.
  // The first entry at or after the key is therefore the match, or else the nearest.
  void find_last_name(const std::string& last, Reply& out) {
    const IndexEntry entry = seek_last(last);
    const bool matches = entry.position > 0 && common::compare_name(last, entry.last) == 0;
    answer_entry(entry, matches ? STATUS_FOUND : STATUS_NOT_FOUND, out);
  }

  // The last names that match the key ("SMITH", "SMITH JR", ...) are visited in index
  // order; within each, the first first name at or after the key is the only candidate.
  void find_full_name(const std::string& last, const std::string& first, Reply& out) {
    const IndexEntry after_key = seek_full(last, first);
    std::string candidate = last;
    IndexEntry entry = after_key;
    while (entry.position > 0 && common::compare_name(last, entry.last) == 0) {
      if (entry.last != candidate) {
        candidate = entry.last;
        entry = seek_full(candidate, first);
      } else if (common::compare_name(first, entry.first) == 0) {
        return answer_entry(entry, STATUS_FOUND, out);
      } else {
        entry = seek_after_last(candidate);
      }
    }
    if (entry.position < 0) return answer_entry(entry, STATUS_NOT_FOUND, out);
    answer_entry(after_key, STATUS_NOT_FOUND, out);
  }

  void zip_lookup(const std::string& zip, Reply& out) {
    out.status_only(STATUS_REFUSED, common::SAMAPI_ZIP_REPLY_SIZE);
    if (zip.size() != 5 || zip.find_first_not_of("0123456789") != std::string::npos) return;
    sqlite3_stmt* by_zip = use(layer_ ? layer_zip_ : by_zip_);
    sqlite3_bind_text(by_zip, 1, zip.c_str(), -1, SQLITE_TRANSIENT);
    const int stepped = sqlite3_step(by_zip);
    if (stepped == SQLITE_ROW) {
      const unsigned char* info = sqlite3_column_text(by_zip, 0);
      out.bytes[common::REPLY_STATUS_OFFSET] = STATUS_FOUND;
      common::store_text(out.bytes + common::REPLY_ZIP_TEXT_OFFSET, info ? reinterpret_cast<const char*>(info) : "",
                         common::SAMAPI_ZIP_REPLY_SIZE - common::REPLY_ZIP_TEXT_OFFSET);
    } else if (stepped != SQLITE_DONE) {
      out.bytes[common::REPLY_STATUS_OFFSET] = STATUS_DATABASE_FAILURE;
    }
    sqlite3_reset(by_zip);
  }

  Database database_;
  std::unique_ptr<DailyLayer> layer_;  // of a daily's release; null for a weekly's
  std::int32_t record_count_ = 0;
  LazyStatement from_number_{"SELECT record, number FROM records WHERE number >= ?1 ORDER BY number"};
  std::int64_t cursor_next_ = -1;  // the number from_number_ gives at its next step, or -1
  LazyStatement by_number_{"SELECT record FROM main.records WHERE number = ?1"};
  LazyStatement by_callsign_{"SELECT record FROM main.records WHERE callsign = ?1"};
  LazyStatement by_position_{
      "SELECT r.record FROM main.names AS n JOIN main.records AS r ON r.number = n.number WHERE n.position = ?1"};
  NameSeek seek_last_{"last >= ?1"};
  NameSeek seek_full_{"(last, first) >= (?1, ?2)"};
  NameSeek seek_after_last_{"last > ?1"};
  LazyStatement by_zip_{"SELECT info FROM main.zips WHERE zip = ?1"};
  LazyStatement layer_zip_{
      "SELECT info FROM layer.zips WHERE zip = ?1 UNION ALL SELECT info FROM main.zips WHERE zip = ?1"
      " AND NOT EXISTS (SELECT 1 FROM layer.zips_gone WHERE zip = ?1) LIMIT 1"};
};

// What the engine takes from the meta table, in one query.
struct ReleaseMeta {
  std::optional<std::string> format;
  std::optional<std::int64_t> record_count;
  std::optional<std::int64_t> last_number;
  std::optional<std::int64_t> last_position;
  std::string version_stamp;
};

// A decimal integer, optionally negative (an empty callbook's last record number is -1).
std::optional<std::int64_t> whole_number(const unsigned char* text) {
  if (text == nullptr) return std::nullopt;
  const bool negative = *text == '-';
  const unsigned char* c = negative ? text + 1 : text;
  if (*c == '\0') return std::nullopt;
  std::int64_t value = 0;
  for (; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || value > (INT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + (*c - '0');
  }
  return negative ? -value : value;
}

std::optional<ReleaseMeta> read_release_meta(sqlite3* database) {
  Statement statement =
      prepare(database, std::string("SELECT key, value FROM meta WHERE key IN ('format', '") + META_RECORD_COUNT +
                            "', '" + META_LAST_NUMBER + "', '" + META_LAST_POSITION + "', 'version_stamp')");
  if (!statement) return std::nullopt;
  ReleaseMeta meta;
  int stepped;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const unsigned char* key = sqlite3_column_text(statement.get(), 0);
    const unsigned char* value = sqlite3_column_text(statement.get(), 1);
    const std::string_view name = key != nullptr ? reinterpret_cast<const char*>(key) : "";
    if (name == "format" && value != nullptr) meta.format = reinterpret_cast<const char*>(value);
    if (name == META_RECORD_COUNT) meta.record_count = whole_number(value);
    if (name == META_LAST_NUMBER) meta.last_number = whole_number(value);
    if (name == META_LAST_POSITION) meta.last_position = whole_number(value);
    if (name == "version_stamp" && value != nullptr) meta.version_stamp = reinterpret_cast<const char*>(value);
  }
  if (stepped != SQLITE_DONE) return std::nullopt;
  return meta;
}

std::unique_ptr<SqliteEngine> SqliteEngine::open_database(const std::string& path, const std::string& layer_path) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(read_only_uri(path).c_str(), &raw,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, direct_path_vfs());
  Database database(raw);
  if (opened != SQLITE_OK) return nullptr;

  // The quick check: a callbook's header mark and format, and a record count that the
  // two numbered tables bear out at their ends. The writer records those ends beside
  // the count; a release written before it did is asked for them (O(log n) lookups).
  if (single_integer(raw, "PRAGMA application_id") != CALLBOOK_APPLICATION_ID) return nullptr;
  const std::optional<ReleaseMeta> meta = read_release_meta(raw);
  if (!meta || meta->format != CALLBOOK_FORMAT) return nullptr;
  const std::optional<std::int64_t> count = meta->record_count;
  if (!count || *count < 0 || *count > INT32_MAX) return nullptr;
  const std::int64_t last_number =
      meta->last_number ? *meta->last_number : single_integer(raw, "SELECT max(number) FROM records").value_or(-1);
  const std::int64_t last_position =
      meta->last_position ? *meta->last_position : single_integer(raw, "SELECT max(position) FROM names").value_or(0);
  if (last_number != *count - 1 || last_position != *count) return nullptr;

  // Pages are read with a read call each, not through a memory map of the database: a
  // turn reads a dozen pages, fewer than the faults and the mapping's set-up and
  // tear-down cost, and a walk of the whole callbook is no slower by reads.

  auto engine = std::unique_ptr<SqliteEngine>(new SqliteEngine());
  engine->record_count_ = static_cast<std::int32_t>(*count);
  if (!layer_path.empty()) {
    engine->layer_ = DailyLayer::attach(raw, layer_path, meta->version_stamp, *count);
    if (!engine->layer_) return nullptr;
    engine->record_count_ = static_cast<std::int32_t>(engine->layer_->record_count());
  }
  engine->database_ = std::move(database);
  return engine;
}

}  // namespace

std::unique_ptr<Engine> Engine::open(const std::string& sam_directory) {
  const std::optional<std::string> directory = platform::resolve_dos_path(sam_directory);
  if (!directory) return nullptr;
  const std::string path = *directory + "/" + CALLBOOK_DATABASE_NAME;
  // SQLite would otherwise report a missing file only at the first query. Both files
  // are opened as named below, so they are looked for as named: a release without a
  // layer costs one stat, not a search of its directory for another case of the name.
  if (!platform::host_file_exists(path)) return nullptr;
  // Through a pinned directory the path names the pinned release's database, which the
  // direct-path file layer opens as named.
  const std::string layer = *directory + "/" + CALLBOOK_LAYER_NAME;
  return SqliteEngine::open_database(path, platform::host_file_exists(layer) ? layer : std::string());
}

}  // namespace samapi
