// Small owners of SQLite handles, shared by the callbook writer, the engine and the
// licence store, so that every connection and statement is finalised on every path.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace samapi {

struct DatabaseCloser {
  void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct StatementFinaliser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinaliser>;

// nullptr when the text does not prepare (a missing table reads the same as a damaged
// database to the caller).
inline Statement prepare(sqlite3* database, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(database, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return Statement(statement);
}

// A statement prepared at its first use, so that opening a database costs no statement
// a run never needs. Null when it fails to prepare; SQLite answers a null statement as a
// failed step.
class LazyStatement {
 public:
  explicit LazyStatement(std::string sql) : sql_(std::move(sql)) {}
  sqlite3_stmt* get(sqlite3* database) {
    if (!statement_) statement_ = prepare(database, sql_);
    return statement_.get();
  }

 private:
  std::string sql_;
  Statement statement_;
};

// The one value of a query of one row and column; nullopt when it fails or is NULL.
inline std::optional<std::int64_t> single_integer(sqlite3* database, std::string_view sql) {
  Statement statement = prepare(database, sql);
  if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  if (sqlite3_column_type(statement.get(), 0) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(statement.get(), 0);
}

inline bool bind_bytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
  return sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) ==
         SQLITE_OK;
}

// A URI that opens path read-only; immutable because a release is never rewritten in
// place (a new release is a new directory swapped in), which spares every query the
// file locking.
inline std::string read_only_uri(std::string_view path) {
  std::string uri = "file:";
  static constexpr char HEX[] = "0123456789ABCDEF";
  for (char c : path) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '%' || c == '?' || c == '#' || u < 0x21 || u >= 0x7F) {
      uri += '%';
      uri += HEX[u >> 4];
      uri += HEX[u & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?mode=ro&immutable=1";
}

}  // namespace samapi
