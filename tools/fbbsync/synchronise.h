// The synchronisation itself: INIT.SRV from fbb.conf, INF.SYS and the white pages
// converted to the suite's layouts and indexed, each only when its source has changed.
// fbbsync runs it once; the PG entry runs it before every turn of the lookup server.
#pragma once

#include <cstddef>
#include <string>

namespace fbbsync {

// The lookup server appends "\wp\TROQ_WP.NDX" to the system directory in an 80-byte
// buffer.
constexpr std::size_t MAX_SYSTEM_DIRECTORY_LENGTH = 64;

struct SyncPaths {
  std::string conf;    // the BBS's fbb.conf, or a saved `fbbgetconf -a` listing
  std::string out;     // the suite's system directory, ending with a slash
  std::string tavold;  // the white-pages index builder
};

// 0 when every output is current, 1 when a source was refused (its previous output
// stays), 2 when the system directory is too long; each refusal is reported on the
// error stream.
int synchronise(const SyncPaths& paths);

}  // namespace fbbsync
