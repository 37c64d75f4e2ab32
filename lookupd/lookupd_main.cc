// brevix-lookupd, the lookup daemon for a station's other programs: loggers, digital-
// mode programs, DX clusters and the node's callbook command ask the local callbook in
// the protocols they already speak. It runs in the foreground, as a systemd service
// does, until SIGTERM or SIGINT; with --line it answers the one line-service
// connection that inetd or a systemd socket hands it on standard input and output.
// Started as root it binds its ports and then runs as _brevix; under systemd its socket
// unit hands it the HTTP sockets.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "lookupd/account_switch.h"
#include "lookupd/http_service.h"
#include "lookupd/line_service.h"
#include "lookupd/listen_sockets.h"
#include "lookupd/lookupd_settings.h"
#include "lookupd/release_holder.h"
#include "lookupd/router.h"
#include "lookupd/sqlite_settings.h"
#include "platform/console.h"
#include "platform/run_end.h"

namespace {

constexpr int EXIT_FAILED = 1;

constexpr const char* USAGE =
    "usage: brevix-lookupd [--config FILE] [--check | --line]\n"
    "  --config FILE  the settings (default /etc/brevix/lookupd.conf)\n"
    "  --check        report on the settings file and stop\n"
    "  --line         answer one line-service connection on standard input and output\n";

struct Options {
  std::string settings_path = "/etc/brevix/lookupd.conf";
  bool check_only = false;
  bool line = false;
};

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--config" && i + 1 < argc) options.settings_path = argv[++i];
    else if (arg == "--check") options.check_only = true;
    else if (arg == "--line") options.line = true;
    else if (arg == "--help") {
      platform::console_write(USAGE);
      platform::end_run(0);
    } else {
      platform::error_printf("brevix-lookupd: %s is not an option\n%s", arg.c_str(), USAGE);
      return false;
    }
  }
  if (options.check_only && options.line) {
    platform::error_printf("brevix-lookupd: --check and --line do not go together\n%s", USAGE);
    return false;
  }
  return true;
}

int run(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  lookupd::configure_sqlite_for_threads();
  Options options;
  if (!parse_options(argc, argv, options)) return EXIT_FAILED;
  lookupd::LookupSettings settings;
  const int read = lookupd::read_lookup_settings(options.settings_path, settings);
  if (options.check_only) {
    if (read < 0) platform::console_printf("%s cannot be opened: the defaults hold\n", options.settings_path.c_str());
    else
      platform::console_printf("%s: %s\n", options.settings_path.c_str(),
                               read == 1 ? "all settings taken" : "see above");
    return read == 0 ? EXIT_FAILED : 0;
  }
  if (read < 0)
    platform::error_printf("brevix-lookupd: cannot open %s: the defaults hold\n", options.settings_path.c_str());
  if (read == 0)
    platform::error_printf("brevix-lookupd: %s has lines it cannot take: brevix-lookupd --check names them\n",
                           options.settings_path.c_str());
  for (const auto& [name, value] : settings.exported) setenv(name.c_str(), value.c_str(), 1);

  std::string error;
  if (options.line) {
    if (!lookupd::give_up_root(lookupd::DAEMON_ACCOUNT, error)) {
      platform::error_printf("brevix-lookupd: %s\n", error.c_str());
      return EXIT_FAILED;
    }
    lookupd::ReleaseHolder releases(1);  // one connection answers one line
    return lookupd::serve_one_connection(0, 1, releases, settings.request_seconds);
  }

  lookupd::ListenSockets sockets;
  std::vector<std::string> warnings;
  if (!lookupd::open_listen_sockets(settings, sockets, warnings, error) ||
      !lookupd::give_up_root(lookupd::DAEMON_ACCOUNT, error)) {
    platform::error_printf("brevix-lookupd: %s\n", error.c_str());
    return EXIT_FAILED;
  }
  for (const std::string& warning : warnings) platform::error_printf("brevix-lookupd: %s\n", warning.c_str());

  // The signals are taken by sigwait below, not by the service threads.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // The daemon answers side by side and follows swaps.
  lookupd::ReleaseHolder releases(lookupd::DAEMON_CONNECTIONS);
  lookupd::SessionKeys sessions(std::chrono::seconds(settings.session_seconds), settings.passwords);
  lookupd::RateLimit rate(settings.answers_per_second, settings.limit_loopback);
  lookupd::Router router(releases, sessions, settings.search_limit, settings.search_rows);
  lookupd::HttpService http(router, rate, settings);
  lookupd::LineService line(releases, rate, settings);
  std::string served;
  for (const int fd : sockets.http) served += " " + lookupd::socket_address_text(fd);
  if (!http.start(sockets.http, error) || !line.start(std::move(sockets.line), error)) {
    platform::error_printf("brevix-lookupd: %s\n", error.c_str());
    return EXIT_FAILED;
  }
  platform::error_printf("brevix-lookupd: HTTP on%s%s\n", served.empty() ? " nothing" : served.c_str(),
                         sockets.handed ? " (handed by systemd)" : "");
  platform::error_printf("brevix-lookupd: answering from %s\n", releases.describe().c_str());
  releases.follow_changes();
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  platform::error_printf("brevix-lookupd: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { platform::run_main(argc, argv, run, "brevix-lookupd", EXIT_FAILED); }
