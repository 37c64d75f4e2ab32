// The counts are kept beside the connections so that an admission costs a walk over the
// addresses at most, never over every connection but when a whole address is searched.
#include "lookupd/connection_gate.h"

namespace lookupd {

ConnectionGate::ConnectionGate(int max_connections, int share_per_address, Clock::duration request_time,
                               std::function<void(int)> shut)
    : max_connections_(static_cast<std::size_t>(max_connections)),
      share_per_address_(static_cast<std::size_t>(share_per_address)),
      request_time_(request_time),
      shut_(std::move(shut)) {}

std::map<int, ConnectionGate::Connection>::iterator ConnectionGate::oldest_waiting(const std::string& address) {
  auto oldest = connections_.end();
  for (auto at = connections_.begin(); at != connections_.end(); ++at)
    if (at->second.waiting && at->second.address == address &&
        (oldest == connections_.end() || at->second.since < oldest->second.since))
      oldest = at;
  return oldest;
}

void ConnectionGate::shut(std::map<int, Connection>::iterator connection) {
  if (connection->second.waiting && --waiting_[connection->second.address] == 0)
    waiting_.erase(connection->second.address);
  shut_(connection->first);
  connections_.erase(connection);
}

bool ConnectionGate::admit(int fd, const std::string& address, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto own = waiting_.find(address);
  const std::size_t own_waiting = own == waiting_.end() ? 0 : own->second;
  if (own_waiting >= share_per_address_) {
    shut(oldest_waiting(address));
  } else if (connections_.size() >= max_connections_) {
    auto greediest = waiting_.end();
    for (auto at = waiting_.begin(); at != waiting_.end(); ++at)
      if (greediest == waiting_.end() || at->second > greediest->second) greediest = at;
    // An address holding more than the newcomer's gives way, else the newcomer's own.
    if (greediest != waiting_.end() && greediest->second > own_waiting) shut(oldest_waiting(greediest->first));
    else if (own_waiting > 0) shut(oldest_waiting(address));
    else return false;
  }
  connections_[fd] = Connection{address, true, now};
  ++waiting_[address];
  return true;
}

void ConnectionGate::request_complete(int fd) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto at = connections_.find(fd);
  if (at == connections_.end() || !at->second.waiting) return;
  at->second.waiting = false;
  if (--waiting_[at->second.address] == 0) waiting_.erase(at->second.address);
}

void ConnectionGate::answer_sent(int fd, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto at = connections_.find(fd);
  if (at == connections_.end() || at->second.waiting) return;
  at->second.waiting = true;
  at->second.since = now;
  ++waiting_[at->second.address];
}

void ConnectionGate::closed(int fd) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto at = connections_.find(fd);
  if (at == connections_.end()) return;
  if (at->second.waiting && --waiting_[at->second.address] == 0) waiting_.erase(at->second.address);
  connections_.erase(at);
}

ConnectionGate::Clock::time_point ConnectionGate::shut_overdue(Clock::time_point now) {
  std::lock_guard<std::mutex> hold(lock_);
  Clock::time_point next = now + request_time_;
  for (auto at = connections_.begin(); at != connections_.end();) {
    const auto current = at++;
    if (!current->second.waiting) continue;
    const Clock::time_point due = current->second.since + request_time_;
    if (due <= now) shut(current);
    else if (due < next) next = due;
  }
  return next;
}

}  // namespace lookupd
