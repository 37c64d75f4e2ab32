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

constexpr const char* USAGE = "usage: fbbsync --conf FBBCONF --out SYSDIR [--tavold PATH]\n";

constexpr const char* HELP =
    "  Brings the lookup server's copies of the Linux BBS's files up to date: INIT.SRV\n"
    "  from FBBCONF (fbb.conf), INF.SYS from the BBS's inf.sys, wp/TROQ_WP.DAT from\n"
    "  wp/wp.sys and then wp/TROQ_WP.NDX with tavold (PATH, by default beside\n"
    "  fbbsync), each into SYSDIR and only when its source changed. Exit code 0 when\n"
    "  every copy is current, 1 when a source was refused (the previous copy stays),\n"
    "  2 on a usage error. See fbbsync(8).\n";

[[noreturn]] void usage() {
  platform::error_write(USAGE);
  platform::end_run(2);
}

fbbsync::SyncPaths parse_options(int argc, char** argv) {
  fbbsync::SyncPaths options;
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    platform::console_write(USAGE);
    platform::console_write(HELP);
    platform::end_run(0);
  }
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

int run(int argc, char** argv) { return fbbsync::synchronise(parse_options(argc, argv)); }

}  // namespace

int main(int argc, char** argv) { platform::run_main(argc, argv, run, "fbbsync", 1); }
