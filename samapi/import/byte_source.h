// Streams of bytes that the importers read line by line: a plain file, or one entry of
// a zip archive read in place through libzip, so a 200 MB weekly file is never unpacked
// to disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace samapi::import {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; 0 at the end or on a read error (see failed()).
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Length of the whole stream in bytes, for progress; -1 when unknown.
  virtual std::int64_t total_size() const = 0;
  virtual bool failed() const = 0;
  // Why a source that failed was refused (an archive entry beyond its bounds); empty
  // for an ordinary read error.
  virtual std::string refusal() const { return {}; }
  // What the read error was, as the archive library tells it; empty when unknown.
  virtual std::string read_error() const { return {}; }
};

// An archive entry that would unpack to more than this, or at a compression ratio
// above MAX_COMPRESSION_RATIO once past MIN_RATIO_CHECKED_BYTES, is refused: the
// largest real licence file unpacks to under 1 GiB at less than 10 to 1.
constexpr std::int64_t MAX_ENTRY_BYTES = std::int64_t{4} << 30;
constexpr std::int64_t MAX_COMPRESSION_RATIO = 100;
constexpr std::int64_t MIN_RATIO_CHECKED_BYTES = std::int64_t{16} << 20;

// The message for a source that failed after line: its refusal, or a read error.
std::string read_failure(const ByteSource& source, std::size_t line);

// A set of licence files: a directory of unpacked files or a zip archive.
class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  // The file of that name, ignoring case; nullptr when the set has none.
  virtual std::unique_ptr<ByteSource> open(const std::string& name) = 0;
  // Whether the set has a file of that name, even one that open() cannot open.
  virtual bool holds(const std::string& name) = 0;
};

// A directory or a zip archive; nullptr with a message when it cannot be opened.
std::unique_ptr<SourceFiles> open_source_files(const std::string& path, std::string& error);

// One plain file; nullptr when it cannot be opened.
std::unique_ptr<ByteSource> open_plain_file(const std::string& path);

}  // namespace samapi::import
