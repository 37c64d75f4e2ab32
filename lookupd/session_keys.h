// The session keys handed to loggers that log in (HamQTH- and QRZ-style): random, kept
// only in memory, each good for a fixed time from its issue. The password that opened
// a session is checked and forgotten; a key says nothing about it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace lookupd {

class SessionKeys {
 public:
  using Clock = std::chrono::steady_clock;
  SessionKeys(std::chrono::seconds lifetime, std::vector<std::string> passwords);

  // Whether a password opens a session: any does when no passwords are set.
  bool password_accepted(const std::string& password) const;
  // A new key of 32 hexadecimal digits for a login from address under user; empty
  // when the system gives no random bytes.
  std::string issue(const std::string& address, const std::string& user, Clock::time_point now = Clock::now());
  bool valid(const std::string& key, Clock::time_point now = Clock::now());

 private:
  // Keys in the order of their issue, oldest first: all live equally long, so this is
  // also the order in which they expire.
  using IssueOrder = std::map<std::uint64_t, std::string>;
  struct Issued {
    std::uint64_t serial;
    Clock::time_point expiry;
    std::string address;
    std::string client;  // address and user
  };

  void drop_expired(Clock::time_point now);
  void make_room(const std::string& address, const std::string& client);
  void forget(std::string key);

  std::chrono::seconds lifetime_;
  std::vector<std::string> passwords_;
  std::mutex mutex_;
  std::uint64_t issued_ = 0;
  std::unordered_map<std::string, Issued> keys_;
  IssueOrder order_;
  std::map<std::string, IssueOrder> by_address_;
  std::map<std::string, IssueOrder> by_client_;
};

}  // namespace lookupd
