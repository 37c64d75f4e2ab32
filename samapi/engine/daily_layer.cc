// Each shift is one seek in a table of a few rows per changed station: the last run
// that begins at or before the value gives the distance to add.
#include "samapi/engine/daily_layer.h"

#include <cstring>

#include "common/callbook_record.h"
#include "common/le_bytes.h"
#include "samapi/engine/callbook_schema.h"

namespace samapi {

namespace {

std::string text_column(sqlite3_stmt* row, int column) {
  const unsigned char* text = sqlite3_column_text(row, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
              : std::string();
}

// Base value to the release's (from the base column to the merged one) or back.
std::string shift_query(const char* table, bool from_base) {
  const std::string from = from_base ? "base_from" : "merged_from";
  const std::string sign = from_base ? "merged_from - base_from" : "base_from - merged_from";
  return "SELECT " + sign + " FROM layer." + table + " WHERE " + from + " <= ?1 ORDER BY " + from + " DESC LIMIT 1";
}

}  // namespace

DailyLayer::DailyLayer(sqlite3* database)
    : database_(database),
      number_from_base_(shift_query("number_shift", true)),
      number_to_base_(shift_query("number_shift", false)),
      position_from_base_(shift_query("position_shift", true)),
      position_to_base_(shift_query("position_shift", false)),
      group_from_base_(shift_query("group_shift", true)) {}

std::unique_ptr<DailyLayer> DailyLayer::attach(sqlite3* database, const std::string& path, std::string_view base_stamp,
                                               std::int64_t base_count) {
  Statement attach = prepare(database, std::string("ATTACH ?1 AS ") + LAYER_SCHEMA);
  if (!attach) return nullptr;
  const std::string uri = read_only_uri(path);
  sqlite3_bind_text(attach.get(), 1, uri.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(attach.get()) != SQLITE_DONE) return nullptr;
  attach.reset();
  std::unique_ptr<DailyLayer> layer(new DailyLayer(database));
  Statement meta = prepare(database, "SELECT key, value FROM layer.meta");
  if (!meta || single_integer(database, "PRAGMA layer.application_id") != CALLBOOK_APPLICATION_ID) return nullptr;
  std::string format, stamp, count, records;
  while (sqlite3_step(meta.get()) == SQLITE_ROW) {
    const std::string key = text_column(meta.get(), 0);
    const std::string value = text_column(meta.get(), 1);
    if (key == "format") format = value;
    if (key == META_BASE_STAMP) stamp = value;
    if (key == META_BASE_COUNT) count = value;
    if (key == META_RECORD_COUNT) records = value;
  }
  if (format != CALLBOOK_LAYER_FORMAT || stamp != base_stamp || count != std::to_string(base_count) ||
      records.empty() || records.find_first_not_of("0123456789") != std::string::npos || records.size() > 10)
    return nullptr;
  layer->record_count_ = std::stoll(records);
  if (layer->record_count_ > INT32_MAX) return nullptr;
  return layer;
}

int DailyLayer::copy_record(LazyStatement& lazy, std::uint8_t* out) {
  sqlite3_stmt* statement = lazy.get(database_);
  const int stepped = sqlite3_step(statement);
  int result = -1;
  if (stepped == SQLITE_DONE) {
    result = 0;
  } else if (stepped == SQLITE_ROW &&
             sqlite3_column_bytes(statement, 0) == static_cast<int>(common::CALLBOOK_RECORD_SIZE)) {
    std::memcpy(out, sqlite3_column_blob(statement, 0), common::CALLBOOK_RECORD_SIZE);
    result = 1;
  }
  sqlite3_reset(statement);
  return result;
}

int DailyLayer::record_by_callsign(std::string_view callsign, std::uint8_t* out) {
  bind_bytes(by_callsign_.get(database_), 1, callsign);
  return copy_record(by_callsign_, out);
}

int DailyLayer::record_by_number(std::int64_t number, std::uint8_t* out) {
  sqlite3_bind_int64(by_number_.get(database_), 1, number);
  return copy_record(by_number_, out);
}

int DailyLayer::record_at_position(std::int64_t position, std::uint8_t* out) {
  sqlite3_bind_int64(at_position_.get(database_), 1, position);
  return copy_record(at_position_, out);
}

// The value moved by the run it falls in; a value before every run (the runs begin at
// the first record the base and the release share) is not moved. Values are never
// negative: -1 when the database fails.
std::int64_t DailyLayer::shift(LazyStatement& lazy, std::int64_t value) {
  sqlite3_stmt* statement = lazy.get(database_);
  sqlite3_bind_int64(statement, 1, value);
  const int stepped = sqlite3_step(statement);
  std::int64_t moved = -1;
  if (stepped == SQLITE_ROW) moved = value + sqlite3_column_int64(statement, 0);
  if (stepped == SQLITE_DONE) moved = value;
  sqlite3_reset(statement);
  return moved;
}

std::int64_t DailyLayer::base_number_of(std::int64_t number) { return shift(number_to_base_, number); }
std::int64_t DailyLayer::base_position_of(std::int64_t position) { return shift(position_to_base_, position); }
std::int64_t DailyLayer::merged_number(std::int64_t base_number) { return shift(number_from_base_, base_number); }
std::int64_t DailyLayer::merged_position(std::int64_t base_position) {
  return shift(position_from_base_, base_position);
}

bool DailyLayer::masked(std::int64_t base_number, bool& is_masked) {
  sqlite3_stmt* statement = is_masked_.get(database_);
  sqlite3_bind_int64(statement, 1, base_number);
  const int stepped = sqlite3_step(statement);
  sqlite3_reset(statement);
  is_masked = stepped == SQLITE_ROW;
  return stepped == SQLITE_ROW || stepped == SQLITE_DONE;
}

int DailyLayer::patch_base_record(std::uint8_t* record) {
  const std::int64_t number = common::load_i32(record + common::CALLBOOK_RECORD_NUMBER_OFFSET);
  bool is_masked = false;
  if (!masked(number, is_masked)) return -1;
  if (is_masked) return 0;
  const std::int64_t values[] = {
      shift(number_from_base_, number),
      shift(position_from_base_, common::load_i32(record + common::CALLBOOK_NAME_POSITION_OFFSET)),
      shift(group_from_base_, common::load_i32(record + common::CALLBOOK_NAME_GROUP_OFFSET))};
  const std::size_t offsets[] = {common::CALLBOOK_RECORD_NUMBER_OFFSET, common::CALLBOOK_NAME_POSITION_OFFSET,
                                 common::CALLBOOK_NAME_GROUP_OFFSET};
  for (int i = 0; i < 3; ++i) {
    if (values[i] < 0) return -1;
    common::store_i32(record + offsets[i], static_cast<std::int32_t>(values[i]));
  }
  return 1;
}

}  // namespace samapi
