// The supplementary groups go first and the user last: once the user is changed, the
// process may no longer change its groups, and groups left behind would keep root's.
#include "lookupd/account_switch.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lookupd {

namespace {

std::string failed(const char* step, int error_number) {
  return std::string("cannot give up root: ") + step + ": " + std::strerror(error_number);
}

}  // namespace

bool give_up_root(const char* account, std::string& error) {
  if (geteuid() != 0 && getuid() != 0) return true;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  const int lookup = getpwnam_r(account, &entry, buffer.data(), buffer.size(), &found);
  if (found == nullptr) {
    error = std::string("started as root, it runs as ") + account + ", and " +
            (lookup != 0 ? std::string("that account cannot be read: ") + std::strerror(lookup)
                         : std::string("there is no such account (the package makes it)"));
    return false;
  }
  const uid_t uid = entry.pw_uid;
  const gid_t gid = entry.pw_gid;
  if (uid == 0 || gid == 0) {
    error = std::string("cannot give up root: ") + account + " is root's own user or group";
    return false;
  }
  if (setgroups(1, &gid) != 0) {
    error = failed("setgroups", errno);
    return false;
  }
  if (setgid(gid) != 0) {
    error = failed("setgid", errno);
    return false;
  }
  if (setuid(uid) != 0) {
    error = failed("setuid", errno);
    return false;
  }
  uid_t real = 0, effective = 0, saved = 0;
  gid_t real_group = 0, effective_group = 0, saved_group = 0;
  const bool ids_read =
      getresuid(&real, &effective, &saved) == 0 && getresgid(&real_group, &effective_group, &saved_group) == 0;
  gid_t groups[2] = {};
  const bool groups_right = getgroups(2, groups) == 1 && groups[0] == gid;
  const bool ids_right = ids_read && groups_right && real == uid && effective == uid && saved == uid &&
                         real_group == gid && effective_group == gid && saved_group == gid;
  if (!ids_right || setuid(0) == 0 || seteuid(0) == 0 || setgid(0) == 0) {
    error = std::string("cannot give up root: root could still be taken back after switching to ") + account;
    return false;
  }
  return true;
}

}  // namespace lookupd
