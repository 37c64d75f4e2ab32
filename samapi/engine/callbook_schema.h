// The SQLite layout of a callbook database, shared by the writer that builds it and the
// engine that answers from it, so the two cannot drift apart.
//
//   records(number INTEGER PRIMARY KEY, callsign BLOB, record BLOB)
//       one row per station; record is the encoded 160-byte CallbookRecord with its
//       record number, name-index position and name-group value already filled in
//   names(position INTEGER PRIMARY KEY, last BLOB, first BLOB, initial BLOB, number)
//       the name index; BLOB columns so that SQLite orders them by memcmp, which is
//       the byte order the name search walks in
//   zips(zip TEXT PRIMARY KEY, info TEXT) WITHOUT ROWID
//   details(callsign BLOB PRIMARY KEY, usi, frn, applicant_type, trustee_call,
//           trustee_name, previous_call, previous_class, attention, qualifications,
//           grant_date, expiry_date, last_action) WITHOUT ROWID
//       what a station's licence says beyond its record (StationDetails), dates as
//       YYYYMMDD numbers, 0 for none; releases written before it was kept lack it
//   meta(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID: "format", "record_count",
//       "version_stamp", and the tables' ends "last_record_number" (record_count - 1)
//       and "last_name_position" (record_count), which releases written before the
//       ends were kept lack
//
// A release that daily files were applied to keeps the weekly's callbook as it was (the
// same file, linked into each release of the week) and adds callbook-dailies.sqlite, a
// layer over it holding only what the dailies changed, so that a daily writes its own
// stations and not the whole callbook. The release answers as a callbook written whole
// would: the base's records, numbers, positions and groups moved by the layer.
//   records, names, zips, details, meta   as a callbook's, for the stations new or
//       changed since the weekly, with their numbers, positions and groups in the whole
//       release; zips for the zip codes whose text is new or changed; meta adds
//       "base_stamp" and "base_count", the base's version stamp and record count, which
//       the layer is refused without
//   zips_gone(zip TEXT PRIMARY KEY) WITHOUT ROWID   zip codes of the base the release
//       no longer has
//   masked(base_number INTEGER PRIMARY KEY)   records of the base the release no longer
//       has as they are (withdrawn, or changed and so in the layer)
//   number_shift(merged_from INTEGER PRIMARY KEY, base_from INTEGER NOT NULL)
//       from base record base_from on, until the next row, an unmasked base record b
//       is record b + merged_from - base_from of the release
//   position_shift, group_shift   the same for the base's name-index positions and
//       name groups
#pragma once

#include <cstdint>

namespace samapi {

constexpr const char* CALLBOOK_DATABASE_NAME = "callbook.sqlite";
constexpr const char* CALLBOOK_FORMAT = "SAM callbook 1";
constexpr const char* CALLBOOK_LAYER_NAME = "callbook-dailies.sqlite";
constexpr const char* CALLBOOK_LAYER_FORMAT = "SAM callbook dailies 1";
constexpr const char* META_BASE_STAMP = "base_stamp";
constexpr const char* META_BASE_COUNT = "base_count";
constexpr const char* META_RECORD_COUNT = "record_count";
constexpr const char* META_LAST_NUMBER = "last_record_number";
constexpr const char* META_LAST_POSITION = "last_name_position";
// Stored in the database header so that a foreign SQLite file is refused at once.
constexpr std::int32_t CALLBOOK_APPLICATION_ID = 0x53414D31;  // "SAM1"

constexpr const char* CALLBOOK_TABLES_SQL =
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;"
    "CREATE TABLE records(number INTEGER PRIMARY KEY, callsign BLOB NOT NULL, record BLOB NOT NULL);"
    "CREATE TABLE names(position INTEGER PRIMARY KEY, last BLOB NOT NULL, first BLOB NOT NULL,"
    " initial BLOB NOT NULL, number INTEGER NOT NULL);"
    "CREATE TABLE zips(zip TEXT PRIMARY KEY, info TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE details(callsign BLOB PRIMARY KEY, usi INTEGER NOT NULL, frn TEXT NOT NULL,"
    " applicant_type TEXT NOT NULL, trustee_call TEXT NOT NULL, trustee_name TEXT NOT NULL,"
    " previous_call TEXT NOT NULL, previous_class TEXT NOT NULL, attention TEXT NOT NULL,"
    " qualifications TEXT NOT NULL, grant_date INTEGER NOT NULL, expiry_date INTEGER NOT NULL,"
    " last_action INTEGER NOT NULL) WITHOUT ROWID;";

// Built after the bulk insert, which is faster than keeping them up to date row by row.
// The name index carries the record number, so a name find walks the index alone and
// reads one record at the end; among equal names it orders by record number, as the
// positions do.
constexpr const char* CALLBOOK_INDEXES_SQL =
    "CREATE UNIQUE INDEX records_by_callsign ON records(callsign);"
    "CREATE INDEX names_by_name ON names(last, first, initial, number);";

// The layer's own tables, beside the callbook's.
constexpr const char* LAYER_TABLES_SQL =
    "CREATE TABLE masked(base_number INTEGER PRIMARY KEY);"
    "CREATE TABLE zips_gone(zip TEXT PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TABLE number_shift(merged_from INTEGER PRIMARY KEY, base_from INTEGER NOT NULL);"
    "CREATE TABLE position_shift(merged_from INTEGER PRIMARY KEY, base_from INTEGER NOT NULL);"
    "CREATE TABLE group_shift(merged_from INTEGER PRIMARY KEY, base_from INTEGER NOT NULL);";
constexpr const char* LAYER_INDEXES_SQL =
    "CREATE INDEX number_shift_by_base ON number_shift(base_from);"
    "CREATE INDEX position_shift_by_base ON position_shift(base_from);"
    "CREATE INDEX group_shift_by_base ON group_shift(base_from);";

}  // namespace samapi
