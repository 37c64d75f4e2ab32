// The SQLite file layer the engine opens callbooks through: the system's own, except
// that an absolute path is used as given rather than with its symbolic links resolved.
#pragma once

namespace samapi {

// The registered name of that layer, for sqlite3_open_v2; nullptr (the default layer)
// when it cannot be registered.
const char* direct_path_vfs();

}  // namespace samapi
