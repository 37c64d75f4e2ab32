// Socket activation follows systemd's documented protocol (sd_listen_fds(3)): the
// sockets start at descriptor 3, and they are this process's only when LISTEN_PID
// names it. Every socket is non-blocking, as the accepting loops need.
#include "lookupd/listen_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lookupd {

namespace {

constexpr int FIRST_HANDED_FD = 3;
constexpr int BACKLOG = 128;

bool is_listening_stream(int fd) {
  int type = 0, listening = 0;
  socklen_t size = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
  size = sizeof listening;
  return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening != 0;
}

void make_nonblocking(int fd) {
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

std::string refusal_hint(const ListenAddress& address, int error_number) {
  if (error_number == EACCES && address.port < 1024)
    return " (a port below 1024 takes a start as root or the socket unit: /usr/share/doc/brevix/loggers.md)";
  return "";
}

// Binds each address of the list; false when the list names some and none was bound.
bool bind_all(const std::vector<ListenAddress>& addresses, std::vector<int>& fds, std::vector<std::string>& warnings,
              std::string& error) {
  std::vector<std::string> refused;
  for (const ListenAddress& address : addresses) {
    std::string why;
    const int fd = bind_listen_address(address, why);
    if (fd >= 0) fds.push_back(fd);
    else refused.push_back(why);
  }
  if (!addresses.empty() && fds.empty()) {
    error = refused.front();
    return false;
  }
  warnings.insert(warnings.end(), refused.begin(), refused.end());
  return true;
}

// The form socket_address_text gives, for comparing a setting with a bound socket.
std::string listen_address_text(const ListenAddress& address) {
  unsigned char bytes[sizeof(in6_addr)];
  char text[INET6_ADDRSTRLEN] = {};
  const std::string port = ":" + std::to_string(address.port);
  if (inet_pton(AF_INET, address.host.c_str(), bytes) == 1)
    return std::string(inet_ntop(AF_INET, bytes, text, sizeof text)) + port;
  if (inet_pton(AF_INET6, address.host.c_str(), bytes) == 1)
    return "[" + std::string(inet_ntop(AF_INET6, bytes, text, sizeof text)) + "]" + port;
  return address.host + port;
}

bool is_loopback(const ListenAddress& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, address.host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace

std::vector<int> take_handed_sockets() {
  std::vector<int> fds;
  const char* pid = std::getenv("LISTEN_PID");
  const char* count = std::getenv("LISTEN_FDS");
  if (pid != nullptr && count != nullptr && std::strtol(pid, nullptr, 10) == static_cast<long>(getpid())) {
    const long handed = std::strtol(count, nullptr, 10);
    for (long i = 0; i < handed && i < 1024; ++i) {
      const int fd = FIRST_HANDED_FD + static_cast<int>(i);
      if (!is_listening_stream(fd)) continue;
      make_nonblocking(fd);
      fds.push_back(fd);
    }
  }
  unsetenv("LISTEN_PID");
  unsetenv("LISTEN_FDS");
  unsetenv("LISTEN_FDNAMES");
  return fds;
}

int bind_listen_address(const ListenAddress& address, std::string& error) {
  sockaddr_storage storage{};
  socklen_t size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(address.port));
    size = sizeof *v4;
  } else {
    inet_pton(AF_INET6, address.host.c_str(), &v6->sin6_addr);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(address.port));
    size = sizeof *v6;
  }
  const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int yes = 1;
  if (fd >= 0) {
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (storage.ss_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
  }
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&storage), size) != 0 || listen(fd, BACKLOG) != 0) {
    const int error_number = errno;
    error = "cannot listen on " + address.host + ":" + std::to_string(address.port) + ": " +
            std::strerror(error_number) + refusal_hint(address, error_number);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

bool open_listen_sockets(const LookupSettings& settings, ListenSockets& sockets, std::vector<std::string>& warnings,
                         std::string& error) {
  sockets.http = take_handed_sockets();
  sockets.handed = !sockets.http.empty();
  if (!sockets.handed) {
    if (!bind_all(settings.listen, sockets.http, warnings, error)) return false;
  } else {
    // What lookupd.conf adds beside the socket unit's (the station's network, say) is
    // bound here; an address the unit holds already is not bound twice.
    std::vector<ListenAddress> more;
    for (const ListenAddress& address : settings.listen) {
      const std::string text = listen_address_text(address);
      bool held = false;
      for (const int fd : sockets.http) held = held || socket_address_text(fd) == text;
      if (!held) more.push_back(address);
    }
    std::vector<int> bound;
    bind_all(more, bound, warnings, error);
    if (bound.empty() && !more.empty()) warnings.push_back(error);
    for (const ListenAddress& address : more)
      if (!is_loopback(address))
        warnings.push_back(listen_address_text(address) +
                           " is bound by the daemon itself: under systemd its clients pass only where a drop-in "
                           "allows them (IPAddressAllow, /usr/share/doc/brevix/loggers.md)");
    sockets.http.insert(sockets.http.end(), bound.begin(), bound.end());
  }
  return bind_all(settings.line_listen, sockets.line, warnings, error);
}

std::string socket_address_text(int fd) {
  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return "?";
  char text[INET6_ADDRSTRLEN] = {};
  if (storage.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(v4->sin_port));
  }
  if (storage.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]:" + std::to_string(ntohs(v6->sin6_port));
  }
  return "?";
}

}  // namespace lookupd
