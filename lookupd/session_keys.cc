// At most MAX_SESSIONS keys live at once, and a login pushes out keys of its own
// client first: its own oldest beyond KEYS_PER_CLIENT (one address under one user
// name), its address's oldest beyond KEYS_PER_ADDRESS, and only when the whole table is
// full the oldest of the address holding the most. So a program that logs in over and
// over, from this machine or another, logs out nobody but itself; the programs of one
// machine share an address, and are told apart by the user name they log in under.
#include "lookupd/session_keys.h"

#include <sys/random.h>

namespace lookupd {

namespace {

constexpr std::size_t MAX_SESSIONS = 10000;
constexpr std::size_t KEYS_PER_ADDRESS = 1000;
constexpr std::size_t KEYS_PER_CLIENT = 16;
constexpr std::size_t KEY_BYTES = 16;

// Compares every byte whatever the first difference, so the time taken tells nothing.
bool same_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::size_t count_in(const std::map<std::string, std::map<std::uint64_t, std::string>>& groups,
                     const std::string& name) {
  const auto found = groups.find(name);
  return found == groups.end() ? 0 : found->second.size();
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

std::string SessionKeys::issue(const std::string& address, const std::string& user, Clock::time_point now) {
  unsigned char bytes[KEY_BYTES];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return "";
  static constexpr char HEX[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key += HEX[b >> 4];
    key += HEX[b & 0xF];
  }
  // The user name is the client's word; a blank keeps it apart from the address.
  const std::string client = address + " " + user;
  std::lock_guard<std::mutex> lock(mutex_);
  drop_expired(now);
  make_room(address, client);
  const std::uint64_t serial = ++issued_;
  keys_[key] = Issued{serial, now + lifetime_, address, client};
  order_[serial] = key;
  by_address_[address][serial] = key;
  by_client_[client][serial] = key;
  return key;
}

void SessionKeys::make_room(const std::string& address, const std::string& client) {
  if (count_in(by_client_, client) >= KEYS_PER_CLIENT) {
    forget(by_client_[client].begin()->second);
  } else if (count_in(by_address_, address) >= KEYS_PER_ADDRESS) {
    forget(by_address_[address].begin()->second);
  } else if (keys_.size() >= MAX_SESSIONS) {
    auto most = by_address_.begin();
    for (auto at = by_address_.begin(); at != by_address_.end(); ++at)
      if (at->second.size() > most->second.size()) most = at;
    forget(most->second.begin()->second);
  }
}

bool SessionKeys::valid(const std::string& key, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = keys_.find(key);
  if (found == keys_.end()) return false;
  if (found->second.expiry <= now) {
    forget(key);
    return false;
  }
  return true;
}

void SessionKeys::drop_expired(Clock::time_point now) {
  while (!order_.empty() && keys_.at(order_.begin()->second).expiry <= now) forget(order_.begin()->second);
}

void SessionKeys::forget(std::string key) {
  const auto found = keys_.find(key);
  if (found == keys_.end()) return;
  const Issued issued = found->second;
  keys_.erase(found);
  order_.erase(issued.serial);
  auto drop_from = [&](std::map<std::string, IssueOrder>& groups, const std::string& name) {
    const auto group = groups.find(name);
    if (group == groups.end()) return;
    group->second.erase(issued.serial);
    if (group->second.empty()) groups.erase(group);
  };
  drop_from(by_address_, issued.address);
  drop_from(by_client_, issued.client);
}

}  // namespace lookupd
