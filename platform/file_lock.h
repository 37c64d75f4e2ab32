// The suite's one advisory lock (flock): runs that must not overlap (two refreshes on
// one cache, two fbbsync runs on one output, two sessions on one user file) and a
// release being built that its builder still holds take it here, so a wait interrupted
// by a signal is retried in one place and a link planted at a lock file is never followed.
#pragma once

#include <string>

namespace platform {

enum class LockKind { shared, exclusive };
enum class LockWait { until_free, not_at_all };

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Locks the directory at path.
  static FileLock on_directory(const std::string& path, LockKind kind, LockWait wait);
  // Opens the lock file at path, created (mode 0644) when missing, and locks it. A
  // symbolic link at path fails with ELOOP.
  static FileLock on_lock_file(const std::string& path, LockKind kind, LockWait wait);
  // Whether another run holds the lock file at path exclusively, asked with a shared
  // lock taken and let go at once on the file opened for reading, so that an account
  // that may not write it can ask too; false when there is no such file.
  static bool held_exclusively_elsewhere(const std::string& path);

  bool held() const { return handle_ >= 0; }
  // The open lock file, for what a lock file itself records; -1 when not held.
  int handle() const { return handle_; }
  // Why the lock is not held: the errno of the open, or EWOULDBLOCK when another holds
  // it and the caller would not wait.
  int failure() const { return failure_; }
  // Changes a held lock to the other kind, waiting until it can; false (and no longer
  // held) when that fails.
  bool change_to(LockKind kind);

 private:
  FileLock(int handle, LockKind kind, LockWait wait);

  int handle_ = -1;
  int failure_ = 0;
};

}  // namespace platform
