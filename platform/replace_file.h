// Replacing a file or a directory so that readers, and the disk after a power cut, find
// the old one or the complete new one: the new bytes go to a uniquely named file beside
// the target, reach the disk, are renamed over the target, and the directory that holds
// the rename is synced last.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace platform {

// A replacement being written. Its temporary file, TARGET.new-XXXXXX in the target's
// directory, is created exclusively (never through a link) and locked while this object
// lives, so that a later run can tell what a killed run left behind from another run's
// file in progress.
class FileReplacement {
 public:
  // Starts replacing a DOS or Linux path; nullptr when the temporary file cannot be
  // created. The new file gets the old file's permissions, or those of a new file.
  static std::unique_ptr<FileReplacement> begin(std::string_view target_path);

  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The temporary file, for writing and seeking.
  DosFile& file() { return *file_; }
  const std::string& target_host_path() const { return target_; }
  // Where the new bytes are until the commit, for a check that reads them first (after
  // file().sync(), so that none wait in a buffer).
  const std::string& temporary_host_path() const { return temporary_; }

  // Syncs and closes the file, renames it over the target and syncs the directory.
  // False, with the target as it was and the temporary file removed, when any write
  // failed or the rename did.
  bool commit();

 private:
  FileReplacement(std::unique_ptr<DosFile> file, std::string target, std::string temporary);

  std::unique_ptr<DosFile> file_;
  std::string target_;
  std::string temporary_;
  bool committed_ = false;
};

// Removes the TARGET.new-XXXXXX files beside a target (a host path) that no run holds:
// what killed runs left behind.
void remove_stale_replacements(const std::string& target_host_path);

// Hands take each TARGET.new-XXXXXX file in directory that no run holds, of the target
// named (of any target when target_name is empty), while this process holds it.
void for_each_stale_replacement(const std::string& directory, const std::string& target_name,
                                const std::function<void(const std::string&)>& take);

// Syncs a directory itself: the entries created, renamed or removed in it.
bool sync_directory(const std::string& host_directory);

// Syncs every regular file in a directory, then the directory: a release complete on
// disk before it is renamed into place.
bool sync_directory_contents(const std::string& host_directory);

// The directory part of a host path ("." when it has none).
std::string directory_of(const std::string& host_path);

}  // namespace platform
