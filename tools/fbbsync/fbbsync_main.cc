// fbbsync, the adapter between the Linux BBS and the lookup server: it keeps INIT.SRV,
// INF.SYS and the white pages (TROQ_WP.DAT and its index) in the layouts the suite
// reads, converting each only when the BBS's own file has changed.
//
//   fbbsync --conf FBBCONF --out SYSDIR [--tavold PATH]
//
// FBBCONF is the BBS's fbb.conf (or a saved `fbbgetconf -a` listing); SYSDIR is the
// directory that BREVIX.CFG's INIT.SRV names as the BBS system directory. Exit code 0
// when every output is current, 1 when a source was refused (its previous output
// stays), 2 on a usage error.
#include <string>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/run_end.h"
#include "tools/fbbsync/synchronise.h"

namespace {

[[noreturn]] void usage() {
  platform::error_write("usage: fbbsync --conf FBBCONF --out SYSDIR [--tavold PATH]\n");
  platform::end_run(2);
}

fbbsync::SyncPaths parse_options(int argc, char** argv) {
  fbbsync::SyncPaths options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) usage();
    const std::string value = argv[++i];
    if (option == "--conf") options.conf = value;
    else if (option == "--out") options.out = value;
    else if (option == "--tavold") options.tavold = value;
    else usage();
  }
  if (options.conf.empty() || options.out.empty()) usage();
  if (options.out.back() != '/') options.out += '/';
  if (options.tavold.empty()) {
    // Beside fbbsync itself, as the package installs them.
    std::string self = platform::program_path_as_dos(argv[0]);
    std::size_t slash = self.rfind('/');
    options.tavold = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "tavold";
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) { platform::end_run(fbbsync::synchronise(parse_options(argc, argv))); }
