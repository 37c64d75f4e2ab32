// The layer of a daily's release over the weekly's callbook (callbook_schema.h), read
// on the connection of its base: the layer's own records, and the base's records,
// positions and groups moved to where the whole release has them.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "samapi/engine/sqlite_handle.h"

namespace samapi {

// The schema name the layer is attached under.
constexpr const char* LAYER_SCHEMA = "layer";

class DailyLayer {
 public:
  // Attaches the layer at path to database, whose main callbook is its base with the
  // given stamp and record count; nullptr when it is damaged or belongs to another base.
  static std::unique_ptr<DailyLayer> attach(sqlite3* database, const std::string& path, std::string_view base_stamp,
                                            std::int64_t base_count);

  std::int64_t record_count() const { return record_count_; }

  // The layer's record of a callsign, of a record number or at a name-index position of
  // the release, copied into the 160 bytes at out: 1 copied, 0 the layer has none, -1
  // the database failed.
  int record_by_callsign(std::string_view callsign, std::uint8_t* out);
  int record_by_number(std::int64_t number, std::uint8_t* out);
  int record_at_position(std::int64_t position, std::uint8_t* out);

  // The base's record number or name-index position that a number or position of the
  // release not in the layer comes from; -1 when the database fails.
  std::int64_t base_number_of(std::int64_t number);
  std::int64_t base_position_of(std::int64_t position);

  // The release's number and position of the base's record number and position.
  std::int64_t merged_number(std::int64_t base_number);
  std::int64_t merged_position(std::int64_t base_position);
  bool masked(std::int64_t base_number, bool& is_masked);

  // Gives a record of the base its number, position and group in the release: 1 done,
  // 0 the release no longer has the record as it is (the layer masks it), -1 failure.
  int patch_base_record(std::uint8_t* record);

 private:
  explicit DailyLayer(sqlite3* database);
  std::int64_t shift(LazyStatement& statement, std::int64_t value);
  int copy_record(LazyStatement& statement, std::uint8_t* out);

  sqlite3* database_;
  std::int64_t record_count_ = 0;
  LazyStatement by_callsign_{"SELECT record FROM layer.records WHERE callsign = ?1"};
  LazyStatement by_number_{"SELECT record FROM layer.records WHERE number = ?1"};
  LazyStatement at_position_{
      "SELECT r.record FROM layer.names AS n JOIN layer.records AS r ON r.number = n.number WHERE n.position = ?1"};
  LazyStatement is_masked_{"SELECT 1 FROM layer.masked WHERE base_number = ?1"};
  LazyStatement number_from_base_, number_to_base_, position_from_base_, position_to_base_, group_from_base_;
};

}  // namespace samapi
