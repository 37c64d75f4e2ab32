// The listening sockets of brevix-lookupd: those systemd hands over when its socket unit
// starts the daemon, else the LISTEN and LINE_LISTEN addresses bound here, while a
// daemon started as root may still bind a port below 1024.
#pragma once

#include <string>
#include <vector>

#include "lookupd/lookupd_settings.h"

namespace lookupd {

struct ListenSockets {
  std::vector<int> http;
  std::vector<int> line;
  bool handed = false;  // the HTTP sockets came from systemd
};

// The sockets a socket unit passed to this very process (LISTEN_PID and LISTEN_FDS),
// taken out of the environment so that no child takes them for its own; empty when
// none were passed.
std::vector<int> take_handed_sockets();

// Binds an address for listening; -1 with a message when it cannot be bound.
int bind_listen_address(const ListenAddress& address, std::string& error);

// The HTTP sockets: those systemd handed over and the LISTEN addresses they do not
// hold, or LISTEN's alone without systemd; and the line service's from LINE_LISTEN.
// An address that cannot be bound is named in warnings and the rest are served; false
// with a message when, without systemd's, a non-empty LISTEN or LINE_LISTEN got none.
bool open_listen_sockets(const LookupSettings& settings, ListenSockets& sockets, std::vector<std::string>& warnings,
                         std::string& error);

// "address:port" of a bound socket, for the log.
std::string socket_address_text(int fd);

}  // namespace lookupd
