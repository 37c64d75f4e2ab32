// One thread polls the listeners and every open connection: a client that sends its
// line slowly holds a slot, not the thread, and loses it at REQUEST_TIMEOUT. The line
// is cut as brevix-session cuts its user's, by the shared line assembler, so a telnet
// client's negotiation never reaches the callsign. A line longer than a callsign could
// need ends the connection with a word of why.
#include "lookupd/line_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>

#include "common/line_assembler.h"
#include "lookupd/line_format.h"
#include "lookupd/station_view.h"

namespace lookupd {

namespace {

constexpr std::size_t MAX_LINE = 128;
using Clock = std::chrono::steady_clock;

// The first word of a line as the line assembler gives it, printable ASCII only.
std::string first_word(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return line.substr(start, line.find(' ', start) - start);
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Sends the last words and closes. What the client sent past its line is read away
// first: closing with bytes unread resets the connection, which can lose the answer.
void answer_and_close(int fd, const std::string& text) {
  write_all(fd, text);
  shutdown(fd, SHUT_WR);
  char rest[1024];
  for (int i = 0; i < 4 && read(fd, rest, sizeof rest) > 0; ++i) {
  }
  close(fd);
}

struct Connection {
  std::string address;
  common::LineAssembler assembler{MAX_LINE};
  Clock::time_point deadline;
};

std::string peer_address(const sockaddr_storage& peer) {
  char text[INET6_ADDRSTRLEN] = {};
  if (peer.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
  else if (peer.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
  return text;
}

}  // namespace

std::string line_answer(ReleaseHolder& releases, const std::string& line) {
  const std::string word = first_word(line);
  if (word.empty()) return "Send a callsign\r\n";
  const std::string callsign = requested_callsign(word);
  if (callsign.empty()) return "Not a callsign\r\n";
  std::string answer;
  if (!releases.with_release([&](samapi::StationBook& book, const samapi::places::PlaceTables& places) {
        std::optional<samapi::BookStation> station = book.find(callsign);
        answer = station ? station_lines(view_of(*station, places)) : callsign + " is not in the callbook\r\n";
      }))
    return "The callbook is being updated, try again\r\n";
  return answer;
}

int serve_one_connection(int in, int out, ReleaseHolder& releases, int seconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  common::LineAssembler assembler(MAX_LINE);
  std::vector<std::string> lines;
  char buffer[256];
  while (lines.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd poll_in{in, POLLIN, 0};
    if (left <= 0 || poll(&poll_in, 1, static_cast<int>(left)) <= 0) return 1;
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n <= 0) {
      if (assembler.unfinished().empty()) return 1;
      lines.push_back(assembler.unfinished());
      break;
    }
    assembler.feed(std::string_view(buffer, static_cast<std::size_t>(n)), lines);
    if (lines.empty() && assembler.unfinished_too_long()) {
      write_all(out, "Line too long\r\n");
      return 0;
    }
  }
  write_all(out, line_answer(releases, lines.front()));
  return 0;
}

bool LineService::start(std::vector<int> listeners, std::string& error) {
  listeners_ = std::move(listeners);
  if (listeners_.empty()) return true;
  if (pipe2(wake_, O_CLOEXEC) != 0) {
    error = std::string("cannot start the line service: ") + std::strerror(errno);
    return false;
  }
  thread_ = std::thread([this] { run(); });
  return true;
}

LineService::~LineService() {
  if (thread_.joinable()) {
    write_all(wake_[1], "x");
    thread_.join();
  }
  for (int fd : listeners_) close(fd);
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

void LineService::run() {
  std::map<int, Connection> connections;
  std::map<std::string, int> per_address;
  auto drop = [&](std::map<int, Connection>::iterator at) {
    if (--per_address[at->second.address] == 0) per_address.erase(at->second.address);
    close(at->first);
    return connections.erase(at);
  };
  auto answer = [&](std::map<int, Connection>::iterator at, const std::string& text) {
    if (--per_address[at->second.address] == 0) per_address.erase(at->second.address);
    answer_and_close(at->first, text);
    connections.erase(at);
  };
  while (true) {
    std::vector<pollfd> watched{{wake_[0], POLLIN, 0}};
    for (int fd : listeners_) watched.push_back({fd, POLLIN, 0});
    for (const auto& entry : connections) watched.push_back({entry.first, POLLIN, 0});
    Clock::time_point soonest = Clock::now() + std::chrono::seconds(1);
    for (const auto& entry : connections) soonest = std::min(soonest, entry.second.deadline);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count();
    poll(watched.data(), watched.size(), static_cast<int>(std::max<long long>(wait, 0) + 1));
    if (watched[0].revents != 0) break;
    for (std::size_t i = 1; i <= listeners_.size(); ++i) {
      if ((watched[i].revents & POLLIN) == 0) continue;
      sockaddr_storage peer{};
      socklen_t size = sizeof peer;
      const int fd = accept4(watched[i].fd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) continue;
      const std::string address = peer_address(peer);
      if (connections.size() >= static_cast<std::size_t>(settings_.max_connections) ||
          per_address[address] >= settings_.max_connections_per_address || !rate_.take(address)) {
        answer_and_close(fd, "Busy, try again later\r\n");
        if (per_address[address] == 0) per_address.erase(address);
        continue;
      }
      ++per_address[address];
      connections[fd] = Connection{address, common::LineAssembler(MAX_LINE),
                                   Clock::now() + std::chrono::seconds(settings_.request_seconds)};
    }
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 1 + listeners_.size(); i < watched.size(); ++i) {
      auto at = connections.find(watched[i].fd);
      if (at == connections.end()) continue;
      if (watched[i].revents == 0) {
        if (at->second.deadline <= now) drop(at);
        continue;
      }
      char buffer[256];
      const ssize_t n = read(at->first, buffer, sizeof buffer);
      common::LineAssembler& assembler = at->second.assembler;
      std::vector<std::string> lines;
      if (n > 0) assembler.feed(std::string_view(buffer, static_cast<std::size_t>(n)), lines);
      if (n == 0 && !assembler.unfinished().empty()) lines.push_back(assembler.unfinished());
      if (!lines.empty()) {
        answer(at, line_answer(releases_, lines.front()));
      } else if (assembler.unfinished_too_long()) {
        answer(at, "Line too long\r\n");
      } else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || at->second.deadline <= now) {
        drop(at);
      }
    }
  }
  for (auto at = connections.begin(); at != connections.end();) at = drop(at);
}

}  // namespace lookupd
