// At most MAX_SESSIONS keys live at once: a client that logs in over and over pushes out
// the keys closest to expiry, never grows the table.
#include "lookupd/session_keys.h"

#include <sys/random.h>

#include <algorithm>

namespace lookupd {

namespace {

constexpr std::size_t MAX_SESSIONS = 10000;
constexpr std::size_t KEY_BYTES = 16;

// Compares every byte whatever the first difference, so the time taken tells nothing.
bool same_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

SessionKeys::SessionKeys(std::chrono::seconds lifetime, std::vector<std::string> passwords)
    : lifetime_(lifetime), passwords_(std::move(passwords)) {}

bool SessionKeys::password_accepted(const std::string& password) const {
  if (passwords_.empty()) return true;
  bool accepted = false;
  for (const std::string& allowed : passwords_) accepted = same_text(allowed, password) || accepted;
  return accepted;
}

std::string SessionKeys::issue(Clock::time_point now) {
  unsigned char bytes[KEY_BYTES];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return "";
  static constexpr char HEX[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key += HEX[b >> 4];
    key += HEX[b & 0xF];
  }
  std::lock_guard<std::mutex> lock(mutex_);
  drop_expired(now);
  if (expiry_.size() >= MAX_SESSIONS) {
    auto soonest = std::min_element(expiry_.begin(), expiry_.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
    expiry_.erase(soonest);
  }
  expiry_[key] = now + lifetime_;
  return key;
}

bool SessionKeys::valid(const std::string& key, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = expiry_.find(key);
  if (found == expiry_.end()) return false;
  if (found->second <= now) {
    expiry_.erase(found);
    return false;
  }
  return true;
}

void SessionKeys::drop_expired(Clock::time_point now) {
  std::erase_if(expiry_, [now](const auto& entry) { return entry.second <= now; });
}

}  // namespace lookupd
