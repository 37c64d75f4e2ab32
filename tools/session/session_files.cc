// INIT.SRV, the wp link, INF.SYS and the state files' index, under the session lock.
#include "tools/session/session_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "common/init_srv_format.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "platform/os_calls.h"
#include "platform/replace_file.h"
#include "tools/session/callbook_name.h"
#include "tools/session/session_log.h"
#include "tools/session/state_files.h"
#include "tools/session/user_file.h"

namespace session {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 24 * 60 * 60;

constexpr const char* INIT_SRV_HEADING =
    "# Written by brevix-session from session.conf; rewritten when session.conf changes.";

// Held while it lives: flock on the lock file beside INF.SYS, which brevix opens and
// closes at every turn.
class SessionLock {
 public:
  explicit SessionLock(const std::string& path)
      : lock_(platform::FileLock::on_lock_file(path, platform::LockKind::exclusive, platform::LockWait::until_free)) {}
  bool held() const { return lock_.held(); }
  int failure() const { return lock_.failure(); }

 private:
  platform::FileLock lock_;
};

bool write_init_srv(const SessionSettings& settings) {
  common::InitSrv values;
  values.lines[common::INIT_SRV_CALLSIGN] = settings.sysop_callsign;
  values.lines[common::INIT_SRV_QTH] = settings.qth;
  values.lines[common::INIT_SRV_SYSTEM_DIRECTORY] = settings.system_directory;
  values.lines[common::INIT_SRV_SYSOP_FIRST_NAME] = settings.sysop_first_name;
  values.lines[common::INIT_SRV_SYSOP_CALLSIGN] = settings.sysop_callsign;
  const std::string path = settings.system_directory + "INIT.SRV";
  std::vector<std::string> notes;
  const std::string text = common::encode_init_srv(values, INIT_SRV_HEADING, notes);
  for (const std::string& note : notes) log_problem("%s: %s", path.c_str(), note.c_str());
  const std::optional<std::string> written = platform::read_whole_file(path, platform::FileMode::read_binary);
  if (written && *written == text) return true;
  if (platform::write_file_atomically(path, text)) return true;
  log_problem("cannot write %s", path.c_str());
  return false;
}

// brevix looks for the white pages in $SYSDIR/wp: a link there to WHITE_PAGES when the
// sysop names them, none otherwise. A real directory of that name is the sysop's own
// and stays as it is.
void link_white_pages(const SessionSettings& settings) {
  const std::string link = settings.system_directory + "wp";
  struct stat status;
  bool exists = lstat(link.c_str(), &status) == 0;
  if (exists && !S_ISLNK(status.st_mode)) return;
  if (exists) {
    char target[4096];
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == settings.white_pages) return;
  }
  // The directory is synced after the link changes, as after any file replaced in it,
  // so that a power cut does not bring back the white pages the sysop moved away from.
  if (settings.white_pages.empty()) {
    if (exists && platform::os_calls().unlink(link.c_str()) == 0) platform::sync_directory(settings.system_directory);
    return;
  }
  // A new link beside the old one, renamed over it: a turn never finds no link.
  const std::string fresh = link + ".new";
  platform::os_calls().unlink(fresh.c_str());
  if (platform::os_calls().symlink(settings.white_pages.c_str(), fresh.c_str()) != 0 ||
      platform::os_calls().rename(fresh.c_str(), link.c_str()) != 0) {
    log_problem("cannot link %s to the white pages %s: %s", link.c_str(), settings.white_pages.c_str(),
                std::strerror(errno));
    platform::os_calls().unlink(fresh.c_str());
    return;
  }
  platform::sync_directory(settings.system_directory);
}

}  // namespace

std::string prepare_session_files(const SessionSettings& settings, const std::string& callsign) {
  SessionLock lock(settings.system_directory + "INF.LCK");
  if (!lock.held()) {
    log_problem("cannot lock %sINF.LCK: %s", settings.system_directory.c_str(), std::strerror(lock.failure()));
    return "";
  }
  if (!write_init_srv(settings)) return "";
  link_white_pages(settings);
  const auto language = static_cast<std::int8_t>(settings.language);
  const std::int64_t now = platform::unix_time_now();
  UserLogin login =
      log_user_in(settings.system_directory + "INF.SYS", callsign.substr(0, callsign.find('-')), now,
                  static_cast<std::size_t>(settings.max_users), [language](const std::string& base_callsign) {
                    return NewUser{callbook_first_name(base_callsign), language};
                  });
  const auto read_prefix = [&settings] {
    const std::string prefix = state_file_prefix(settings.brevix);
    if (prefix.empty())
      log_problem("cannot read the state files' place from the BREVIX.CFG beside %s", settings.brevix.c_str());
    return prefix;
  };
  const StateFileLimits limits{static_cast<std::size_t>(settings.max_state_files),
                               now - std::int64_t{settings.state_days} * SECONDS_PER_DAY};
  keep_state_files(settings.system_directory + "STATE.SYS", read_prefix, callsign, login.displaced_user, now, limits);
  return login.record;
}

}  // namespace session
