// Files opened through the DOS file layer, in text mode (CR LF read as LF, Ctrl-Z ends
// the file) or binary mode (bytes unchanged). The suite opens its files here or in the
// other files of platform/, and every call of theirs that writes, syncs, renames,
// creates or removes, and the close of every file written, goes through the one table
// of os_calls.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class FileMode {
  read_text,      // "r"
  read_binary,    // "rb"
  write_text,     // "w": create or truncate
  write_binary,   // "wb": create or truncate
  append_binary,  // "ab": create or append
};

class DosFile {
 public:
  // Opens a DOS or Linux path (see resolve_dos_path). A file created for writing reuses
  // an existing entry that differs only in case, otherwise gets the name as written.
  // Returns nullptr when the file cannot be opened.
  static std::unique_ptr<DosFile> open(std::string_view path, FileMode mode);

  // Takes over an open descriptor (closed with the file); nullptr when it cannot.
  static std::unique_ptr<DosFile> adopt(int descriptor, std::string host_path, FileMode mode);

  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // As fgets: reads at most size - 1 bytes into buffer, stopping after a line feed,
  // and terminates them. Returns how many bytes it read, NUL bytes among them counted,
  // so that a caller can find the line feed after one; 0, leaving buffer unchanged,
  // when the end of the file comes before any byte. size must be at least 2.
  std::size_t read_line(char* buffer, std::size_t size);

  // Reads up to size bytes; returns how many came.
  std::size_t read(void* buffer, std::size_t size);

  // The rest of the file, as reads of it would give it: in text mode CR LF as LF and
  // nothing from a Ctrl-Z on. One pass over the bytes, not a call per byte.
  std::string read_rest();

  // Writes all size bytes; false on a write error.
  bool write(const void* buffer, std::size_t size);
  bool write_text(std::string_view text) { return write(text.data(), text.size()); }

  // Positions at an absolute offset from the start; false when offset is negative or
  // the seek fails. Seeking past the end of a file opened for reading succeeds, as on
  // DOS; the next read then fails.
  bool seek(std::int64_t offset);
  bool seek_to_end();
  void rewind();

  // Length of the file in bytes (binary files), or -1.
  std::int64_t length();

  // Flushes and syncs to the disk; true when every write so far reached it.
  bool sync();

  // Flushes and closes; true when every write reached the file. The destructor closes
  // too, silently.
  bool close();

  // The host path that was opened.
  const std::string& host_path() const { return host_path_; }

 private:
  DosFile(std::FILE* stream, std::unique_ptr<char[]> buffer, int descriptor, std::string host_path, bool text);
  int next_text_byte();

  std::FILE* stream_;
  std::unique_ptr<char[]> buffer_;  // the buffer of a stream that only reads
  int descriptor_;
  std::string host_path_;
  bool text_;
  bool text_ended_ = false;  // Ctrl-Z seen in text mode
};

// File operations on DOS or Linux paths; each returns true on success.
bool remove_file(std::string_view path);
bool rename_file(std::string_view from, std::string_view to);
// A regular file only: a directory, a FIFO or a device is no file here, so that nothing
// planted in a file's place can make a run wait on its open.
bool file_exists(std::string_view path);

// Whether a host path, used as written (no drive letter, no search for another case of
// its names), is a regular file: for a path already resolved, which a program then
// opens as written.
bool host_file_exists(const std::string& host_path);
// A file or a directory.
bool path_exists(std::string_view path);
// Copies a regular file to a new file (an existing one is not replaced), written and
// closed through the table of calls; false with errno set.
bool copy_new_file(const std::string& from, const std::string& to);
// The size of a regular file, or -1 when the path names none.
std::int64_t regular_file_size(std::string_view path);

// The whole contents of a file opened in mode (a read mode); none when it cannot be opened.
std::optional<std::string> read_whole_file(std::string_view path, FileMode mode);

// How a read of a file that must be a regular file ended.
enum class RegularFileRead { read, absent, link, not_regular, failed };

// The whole contents of a regular file, in binary. The file is opened without following
// a final link and without waiting, so that a FIFO or a device planted in its place is
// refused, never waited on, and a link is refused, never read through.
RegularFileRead read_regular_file(std::string_view path, std::string& contents);

// Writes a whole file by way of a temporary file in the same directory, synced and
// renamed over the target only when complete, so that readers see the old file or the
// new one (see replace_file.h).
bool write_file_atomically(std::string_view path, std::string_view contents);

// A small fixed-size record kept in a file of its own (the dialogue state), which other
// runs may read at any moment. The file is opened without following a final symbolic
// link and used only when it is a regular file. Writing overwrites the record in place
// with one pwrite, creating the file (exclusively) only when it is absent, so that a
// reader finds the old record or the new one, never a short file. Reading returns the
// number of bytes read, or -1 when the file cannot be opened or is no regular file.
bool write_record_file(std::string_view path, const void* bytes, std::size_t size);
long read_record_file(std::string_view path, void* bytes, std::size_t size);

}  // namespace platform
