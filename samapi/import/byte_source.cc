// Plain files come through the DOS file layer; zip entries through libzip, which is
// handed the host path that the file layer resolves.
#include "samapi/import/byte_source.h"

#include <zip.h>

#include <filesystem>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace samapi::import {

namespace {

class PlainFileSource : public ByteSource {
 public:
  explicit PlainFileSource(std::unique_ptr<platform::DosFile> file) : file_(std::move(file)), size_(file_->length()) {}
  std::size_t read(char* buffer, std::size_t size) override { return file_->read(buffer, size); }
  std::int64_t total_size() const override { return size_; }
  bool failed() const override { return false; }

 private:
  std::unique_ptr<platform::DosFile> file_;
  std::int64_t size_;
};

std::string size_text(std::int64_t bytes) { return std::to_string(bytes) + " bytes"; }

// The bounds are checked against the sizes the archive declares before anything is
// read, and against the bytes that actually come while reading, since a crafted
// archive can declare less than it holds.
class ZipEntrySource : public ByteSource {
 public:
  ZipEntrySource(zip_file_t* entry, std::int64_t size, std::int64_t compressed_size)
      : entry_(entry), size_(size), compressed_size_(compressed_size) {
    if (size_ >= 0) check_bounds(size_);
  }
  ~ZipEntrySource() override { zip_fclose(entry_); }
  ZipEntrySource(const ZipEntrySource&) = delete;
  ZipEntrySource& operator=(const ZipEntrySource&) = delete;
  std::size_t read(char* buffer, std::size_t size) override {
    if (failed_) return 0;
    zip_int64_t n = zip_fread(entry_, buffer, size);
    if (n < 0) {
      failed_ = true;
      read_error_ = zip_error_strerror(zip_file_get_error(entry_));
      return 0;
    }
    unpacked_ += n;
    if (check_bounds(unpacked_)) return 0;
    return static_cast<std::size_t>(n);
  }
  std::int64_t total_size() const override { return size_; }
  bool failed() const override { return failed_; }
  std::string refusal() const override { return refusal_; }
  std::string read_error() const override { return read_error_; }

 private:
  // True, with the source failed, when unpacked bytes are beyond the bounds.
  bool check_bounds(std::int64_t unpacked) {
    if (unpacked > MAX_ENTRY_BYTES) {
      refusal_ = "refused: unpacks to more than " + size_text(MAX_ENTRY_BYTES) + ", more than any licence file";
    } else if (compressed_size_ > 0 && unpacked > MIN_RATIO_CHECKED_BYTES &&
               unpacked / compressed_size_ > MAX_COMPRESSION_RATIO) {
      refusal_ = "refused: more than " + size_text(unpacked) + " packed into " + size_text(compressed_size_) +
                 ", a compression ratio above " + std::to_string(MAX_COMPRESSION_RATIO) +
                 " to 1 that no licence file has";
    }
    failed_ = failed_ || !refusal_.empty();
    return !refusal_.empty();
  }

  zip_file_t* entry_;
  std::int64_t size_;
  std::int64_t compressed_size_;
  std::int64_t unpacked_ = 0;
  bool failed_ = false;
  std::string refusal_;
  std::string read_error_;
};

class DirectoryFiles : public SourceFiles {
 public:
  explicit DirectoryFiles(std::string directory) : directory_(std::move(directory)) {}
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    return open_plain_file(directory_ + "/" + name);
  }
  bool holds(const std::string& name) override { return platform::file_exists(directory_ + "/" + name); }

 private:
  std::string directory_;
};

class ZipFiles : public SourceFiles {
 public:
  explicit ZipFiles(zip_t* archive) : archive_(archive) {}
  ~ZipFiles() override { zip_discard(archive_); }
  ZipFiles(const ZipFiles&) = delete;
  ZipFiles& operator=(const ZipFiles&) = delete;
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    zip_int64_t index = locate(name);
    if (index < 0) return nullptr;
    zip_stat_t stat;
    zip_stat_init(&stat);
    std::int64_t size = -1, compressed_size = -1;
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) == 0) {
      if (stat.valid & ZIP_STAT_SIZE) size = static_cast<std::int64_t>(stat.size);
      if (stat.valid & ZIP_STAT_COMP_SIZE) compressed_size = static_cast<std::int64_t>(stat.comp_size);
    }
    zip_file_t* entry = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr) return nullptr;
    return std::make_unique<ZipEntrySource>(entry, size, compressed_size);
  }
  bool holds(const std::string& name) override { return locate(name) >= 0; }

 private:
  zip_int64_t locate(const std::string& name) {
    return zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_NODIR);
  }

  zip_t* archive_;
};

}  // namespace

std::string read_failure(const ByteSource& source, std::size_t line) {
  const std::string refusal = source.refusal();
  return refusal.empty() ? "read error after line " + std::to_string(line) : refusal;
}

std::unique_ptr<ByteSource> open_plain_file(const std::string& path) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!file) return nullptr;
  return std::make_unique<PlainFileSource>(std::move(file));
}

std::unique_ptr<SourceFiles> open_source_files(const std::string& path, std::string& error) {
  std::optional<std::string> host = platform::resolve_dos_path(path);
  std::error_code ec;
  if (!host || !std::filesystem::exists(*host, ec)) {
    error = "cannot open " + path;
    return nullptr;
  }
  if (std::filesystem::is_directory(*host, ec)) return std::make_unique<DirectoryFiles>(*host);
  int code = 0;
  zip_t* archive = zip_open(host->c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    zip_error_t zip_error;
    zip_error_init_with_code(&zip_error, code);
    error = path + ": not a readable zip archive (" + zip_error_strerror(&zip_error) + ")";
    zip_error_fini(&zip_error);
    return nullptr;
  }
  return std::make_unique<ZipFiles>(archive);
}

}  // namespace samapi::import
