// The session keys handed to loggers that log in (HamQTH- and QRZ-style): random, kept
// only in memory, each good for a fixed time from its issue. The password that opened
// a session is checked and forgotten; a key says nothing about it.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lookupd {

class SessionKeys {
 public:
  using Clock = std::chrono::steady_clock;
  SessionKeys(std::chrono::seconds lifetime, std::vector<std::string> passwords);

  // Whether a password opens a session: any does when no passwords are set.
  bool password_accepted(const std::string& password) const;
  // A new key of 32 hexadecimal digits; empty when the system gives no random bytes.
  std::string issue(Clock::time_point now = Clock::now());
  bool valid(const std::string& key, Clock::time_point now = Clock::now());

 private:
  void drop_expired(Clock::time_point now);

  std::chrono::seconds lifetime_;
  std::vector<std::string> passwords_;
  std::mutex mutex_;
  std::map<std::string, Clock::time_point> expiry_;
};

}  // namespace lookupd
