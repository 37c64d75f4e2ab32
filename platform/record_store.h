// A file of fixed-size records that one writer at a time updates in place, a record at
// a time, while other runs read it: the session's user file, whose cost per change must
// not grow with the file as a whole replacement's does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class RecordStore {
 public:
  // Opens a DOS or Linux path for reading and writing, never through a final symbolic
  // link, creating the file (exclusively) when it is absent; nullptr when it cannot be
  // opened or is no regular file.
  static std::unique_ptr<RecordStore> open(std::string_view path);

  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // The file's length when it was opened.
  std::int64_t length() const { return length_; }

  // The whole file as it was opened, mapped for reading, so that a search over all its
  // records copies nothing; nullptr when it is empty or cannot be mapped. It stays
  // valid while the store lives; writes through write_at show in it.
  const std::uint8_t* mapped();

  // Writes all size bytes at offset; false on a write error.
  bool write_at(std::int64_t offset, const void* bytes, std::size_t size);

  // Brings what was written to the disk, the file's length with it, and the directory
  // entry too when open created the file.
  bool sync();

 private:
  RecordStore(int descriptor, std::string host_path, std::int64_t length, bool created);

  int descriptor_;
  std::string host_path_;
  std::int64_t length_;
  bool created_;
  void* mapping_ = nullptr;
};

}  // namespace platform
