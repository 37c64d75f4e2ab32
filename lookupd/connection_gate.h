// Which HTTP connections brevix-lookupd keeps. A connection that has not yet sent a
// whole request is waiting: it must send one within the request time of its opening
// (or of its last answer, when kept alive), and counts against its address's share. When
// the connections run out, a newcomer takes the place of the oldest waiting connection
// of the address that holds the most, so slow clients, from however many addresses,
// cannot keep a quick one out.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace lookupd {

class ConnectionGate {
 public:
  using Clock = std::chrono::steady_clock;

  // shut ends a connection the gate gives up on; it is called with the gate's lock
  // held, so that the descriptor cannot be closed and reused meanwhile.
  ConnectionGate(int max_connections, int share_per_address, Clock::duration request_time,
                 std::function<void(int)> shut);

  // A new connection: true when it is kept (others may have been shut for it), false
  // when the caller is to close it.
  bool admit(int fd, const std::string& address, Clock::time_point now);

  // Its request is whole: it is answered, and waits no more.
  void request_complete(int fd);

  // Its answer is sent and it is kept alive: it waits for the next request.
  void answer_sent(int fd, Clock::time_point now);

  // It is gone; its descriptor is still open while this runs.
  void closed(int fd);

  // Shuts every connection waiting past its time; returns when the next one falls due.
  Clock::time_point shut_overdue(Clock::time_point now);

 private:
  struct Connection {
    std::string address;
    bool waiting = true;
    Clock::time_point since;
  };

  void shut(std::map<int, Connection>::iterator connection);
  std::map<int, Connection>::iterator oldest_waiting(const std::string& address);

  const std::size_t max_connections_;
  const std::size_t share_per_address_;
  const Clock::duration request_time_;
  const std::function<void(int)> shut_;
  std::mutex lock_;
  std::map<int, Connection> connections_;       // open and not given up on
  std::map<std::string, std::size_t> waiting_;  // waiting connections per address
};

}  // namespace lookupd
