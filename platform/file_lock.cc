// flock on a handle the lock owns, retried when a signal interrupts the wait.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_calls.h"

namespace platform {

namespace {

int lock_operation(LockKind kind, LockWait wait) {
  return (kind == LockKind::shared ? LOCK_SH : LOCK_EX) | (wait == LockWait::not_at_all ? LOCK_NB : 0);
}

// 0, or the errno of the flock that failed.
int take(int handle, int operation) {
  while (flock(handle, operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

FileLock::FileLock(int handle, LockKind kind, LockWait wait) {
  if (handle < 0) {
    failure_ = errno;
    return;
  }
  failure_ = take(handle, lock_operation(kind, wait));
  if (failure_ == 0) handle_ = handle;
  else os_calls().close(handle);
}

FileLock::~FileLock() {
  if (handle_ >= 0) os_calls().close(handle_);
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(other.handle_), failure_(other.failure_) { other.handle_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) os_calls().close(handle_);
    handle_ = other.handle_;
    failure_ = other.failure_;
    other.handle_ = -1;
  }
  return *this;
}

FileLock FileLock::on_directory(const std::string& path, LockKind kind, LockWait wait) {
  return FileLock(os_calls().open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0), kind, wait);
}

FileLock FileLock::on_lock_file(const std::string& path, LockKind kind, LockWait wait) {
  return FileLock(os_calls().open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644), kind, wait);
}

bool FileLock::held_exclusively_elsewhere(const std::string& path) {
  const FileLock probe(os_calls().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0), LockKind::shared,
                       LockWait::not_at_all);
  return probe.failure() == EWOULDBLOCK;
}

bool FileLock::change_to(LockKind kind) {
  if (handle_ < 0) return false;
  failure_ = take(handle_, lock_operation(kind, LockWait::until_free));
  if (failure_ == 0) return true;
  os_calls().close(handle_);
  handle_ = -1;
  return false;
}

}  // namespace platform
