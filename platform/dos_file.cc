// Files opened through the DOS file layer: paths resolved as on DOS, text mode read
// with CR LF as LF and Ctrl-Z as the end, writes checked through to the close.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dos_path.h"
#include "platform/os_calls.h"
#include "platform/replace_file.h"

namespace platform {

namespace {

constexpr int CTRL_Z = 0x1A;

// On Linux the "b" changes nothing, so "r" and "rb" deliver the same bytes. The DOS text rules are
// applied by next_text_byte() on reading, and text written goes out unchanged, with no CR added
// before a line feed.
const char* stdio_mode(FileMode mode) {
  switch (mode) {
    case FileMode::read_text: return "r";
    case FileMode::read_binary: return "rb";
    case FileMode::write_text: return "w";
    case FileMode::write_binary: return "wb";
    case FileMode::append_binary: return "ab";
  }
  return "r";
}

int open_flags(FileMode mode) {
  switch (mode) {
    case FileMode::read_text:
    case FileMode::read_binary: return O_RDONLY;
    case FileMode::write_text:
    case FileMode::write_binary: return O_WRONLY | O_CREAT | O_TRUNC;
    case FileMode::append_binary: return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

bool writes(FileMode mode) { return open_flags(mode) != O_RDONLY; }

int descriptor_of(void* cookie) { return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)); }

// A stream that writes writes through the table of calls, so that a test's failing
// write or close reaches the stream as the disk's own would.
ssize_t write_through_table(void* cookie, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = os_calls().write(descriptor_of(cookie), bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;  // the stream takes 0 for a failed write, with errno set
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

ssize_t read_from(void* cookie, char* bytes, std::size_t size) { return ::read(descriptor_of(cookie), bytes, size); }

int seek_in(void* cookie, off64_t* offset, int whence) {
  const off64_t at = lseek64(descriptor_of(cookie), *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int close_through_table(void* cookie) { return os_calls().close(descriptor_of(cookie)); }

// A stream that only reads is given its buffer, which spares its first read a look at
// the file's block size; one that writes is a cookie stream and allocates its own. The
// buffer belongs to the DosFile, whose stream is closed before it is freed.
constexpr std::size_t READ_BUFFER_SIZE = 4096;

std::unique_ptr<char[]> buffer_for(FileMode mode) {
  return writes(mode) ? nullptr : std::unique_ptr<char[]>(new char[READ_BUFFER_SIZE]);
}

// The stream over descriptor, which it closes; nullptr (descriptor closed) when none
// can be made.
std::FILE* stream_over(int descriptor, FileMode mode, char* read_buffer) {
  std::FILE* stream = nullptr;
  if (writes(mode)) {
    const cookie_io_functions_t calls = {read_from, write_through_table, seek_in, close_through_table};
    stream = fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor)), stdio_mode(mode), calls);
  } else {
    stream = fdopen(descriptor, stdio_mode(mode));
    if (stream != nullptr) setvbuf(stream, read_buffer, _IOFBF, READ_BUFFER_SIZE);
  }
  if (stream == nullptr) os_calls().close(descriptor);
  return stream;
}

}  // namespace

DosFile::DosFile(std::FILE* stream, std::unique_ptr<char[]> buffer, int descriptor, std::string host_path, bool text)
    : stream_(stream),
      buffer_(std::move(buffer)),
      descriptor_(descriptor),
      host_path_(std::move(host_path)),
      text_(text) {}

DosFile::~DosFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

std::unique_ptr<DosFile> DosFile::open(std::string_view path, FileMode mode) {
  std::string host_path;
  int descriptor = -1;
  if (writes(mode)) {
    // Created as written only where no entry of another case stands: resolved first.
    std::optional<std::string> resolved = resolve_dos_path(path);
    if (!resolved || resolved->empty()) return nullptr;
    host_path = std::move(*resolved);
    descriptor = os_calls().open(host_path.c_str(), open_flags(mode), 0666);
  } else {
    descriptor = open_dos_path(path, open_flags(mode), host_path);
  }
  if (descriptor < 0) return nullptr;
  // A directory opens for reading; DOS would not, and no read of it works.
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    os_calls().close(descriptor);
    return nullptr;
  }
  std::unique_ptr<char[]> buffer = buffer_for(mode);
  std::FILE* stream = stream_over(descriptor, mode, buffer.get());
  if (stream == nullptr) return nullptr;
  const bool text = mode == FileMode::read_text || mode == FileMode::write_text;
  return std::unique_ptr<DosFile>(new DosFile(stream, std::move(buffer), descriptor, std::move(host_path), text));
}

std::unique_ptr<DosFile> DosFile::adopt(int descriptor, std::string host_path, FileMode mode) {
  std::unique_ptr<char[]> buffer = buffer_for(mode);
  std::FILE* stream = stream_over(descriptor, mode, buffer.get());
  if (stream == nullptr) return nullptr;
  const bool text = mode == FileMode::read_text || mode == FileMode::write_text;
  return std::unique_ptr<DosFile>(new DosFile(stream, std::move(buffer), descriptor, std::move(host_path), text));
}

// The next byte of a text-mode file as DOS reads it, or EOF: CR LF comes as LF, a CR
// before anything else stays a CR, and a Ctrl-Z ends the file until a seek or rewind.
int DosFile::next_text_byte() {
  // The stream already stands past the Ctrl-Z, so without this flag the next call would return the
  // bytes behind it.
  if (text_ended_) return EOF;
  // getc_unlocked takes no stream lock, so one DosFile must not be used by two threads at once.
  int c = getc_unlocked(stream_);
  if (c == CTRL_Z) {
    text_ended_ = true;
    return EOF;
  }
  if (c == '\r') {
    // One byte of lookahead decides the CR. For CR CR LF the second CR is pushed back and looked
    // at afresh, giving CR and then LF; a Ctrl-Z after a CR is likewise left for the next call to
    // recognise.
    int following = getc_unlocked(stream_);
    if (following == '\n') return '\n';
    if (following != EOF) ungetc(following, stream_);
  }
  return c;
}

std::size_t DosFile::read_line(char* buffer, std::size_t size) {
  if (stream_ == nullptr || size < 2) return 0;
  std::size_t count = 0;
  // One place is kept for the terminator: with size 4, "abcdef" gives "abc" and a NUL, and the
  // next call goes on at "d".
  while (count + 1 < size) {
    int c = text_ ? next_text_byte() : getc_unlocked(stream_);
    if (c == EOF) break;
    buffer[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (count == 0) return 0;
  buffer[count] = '\0';
  return count;
}

std::size_t DosFile::read(void* buffer, std::size_t size) {
  if (stream_ == nullptr) return 0;
  if (!text_) return std::fread(buffer, 1, size, stream_);
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t count = 0;
  while (count < size) {
    // The count is of bytes after translation: the six bytes "ab", CR, LF, "cd" fill only five
    // places in the buffer.
    int c = next_text_byte();
    if (c == EOF) break;
    bytes[count++] = static_cast<unsigned char>(c);
  }
  return count;
}

std::string DosFile::read_rest() {
  std::string bytes;
  if (stream_ == nullptr || text_ended_) return bytes;
  char chunk[8192];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stream_)) > 0) bytes.append(chunk, n);
  if (!text_) return bytes;
  // A CR LF split across two chunks is whole here: the conversion runs on all of it.
  const void* end_mark = std::memchr(bytes.data(), CTRL_Z, bytes.size());
  if (end_mark != nullptr) {
    text_ended_ = true;
    bytes.resize(static_cast<std::size_t>(static_cast<const char*>(end_mark) - bytes.data()));
  }
  std::size_t kept = 0;
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t cr = bytes.find('\r', from);
    const std::size_t until = cr == std::string::npos ? bytes.size() : cr;
    if (kept != from) bytes.replace(kept, until - from, bytes, from, until - from);
    kept += until - from;
    from = until;
    if (cr == std::string::npos) break;
    // A CR before a LF is dropped; any other CR is kept.
    if (cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') bytes[kept++] = '\r';
    from = cr + 1;
  }
  bytes.resize(kept);
  return bytes;
}

bool DosFile::write(const void* buffer, std::size_t size) {
  if (stream_ == nullptr) return false;
  // An empty write succeeds without touching the stream, so buffer may be null then.
  if (size == 0) return true;
  // True means that the stream took the bytes, which may still sit in its buffer; a failure to
  // pass them on shows later, in sync() or close().
  return std::fwrite(buffer, 1, size, stream_) == size;
}

bool DosFile::seek(std::int64_t offset) {
  if (stream_ == nullptr || offset < 0) return false;
  // Offsets count bytes of the file, not translated ones: in "a", CR, LF, "b" the "b" is at offset
  // 3, though a text read delivers it third.
  text_ended_ = false;
  return fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool DosFile::seek_to_end() {
  if (stream_ == nullptr) return false;
  text_ended_ = false;
  return fseeko(stream_, 0, SEEK_END) == 0;
}

void DosFile::rewind() {
  if (stream_ == nullptr) return;
  text_ended_ = false;
  // fseeko rather than std::rewind: std::rewind would also clear the error indicator,
  // and close() reports through it whether every write reached the file.
  fseeko(stream_, 0, SEEK_SET);
}

std::int64_t DosFile::length() {
  if (stream_ == nullptr) return -1;
  // Bytes still in the stream's buffer belong to the file's length.
  if (__fpending(stream_) > 0 && std::fflush(stream_) != 0) return -1;
  struct stat status;
  if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

bool DosFile::sync() {
  if (stream_ == nullptr) return false;
  bool ok = std::ferror(stream_) == 0;
  if (std::fflush(stream_) != 0) ok = false;
  if (os_calls().fsync(descriptor_) != 0) ok = false;
  return ok;
}

bool DosFile::close() {
  if (stream_ == nullptr) return false;
  // Must be read before fclose, after which the stream may no longer be touched.
  bool ok = std::ferror(stream_) == 0;
  if (std::fflush(stream_) != 0) ok = false;
  if (std::fclose(stream_) != 0) ok = false;
  // Cleared even when fclose failed, since the stream is gone either way. The destructor then does
  // nothing, and a second close() returns false.
  stream_ = nullptr;
  return ok;
}

bool remove_file(std::string_view path) {
  std::optional<std::string> host_path = resolve_dos_path(path);
  return host_path && !host_path->empty() && os_calls().unlink(host_path->c_str()) == 0;
}

bool copy_new_file(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (source < 0) return false;
  struct stat status;
  const int target = fstat(source, &status) == 0 && S_ISREG(status.st_mode)
                         ? os_calls().open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777)
                         : -1;
  bool ok = target >= 0;
  char chunk[65536];
  while (ok) {
    const ssize_t n = ::read(source, chunk, sizeof chunk);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t put = os_calls().write(target, chunk + done, static_cast<std::size_t>(n - done));
      ok = put > 0;
      if (ok) done += put;
    }
  }
  const int failure = errno;
  ::close(source);
  if (target >= 0 && os_calls().close(target) != 0) ok = false;
  if (!ok && target >= 0) os_calls().unlink(to.c_str());
  if (!ok) errno = failure;
  return ok;
}

bool rename_file(std::string_view from, std::string_view to) {
  std::optional<std::string> host_from = resolve_dos_path(from);
  std::optional<std::string> host_to = resolve_dos_path(to);
  if (!host_from || !host_to || host_from->empty() || host_to->empty()) return false;
  return os_calls().rename(host_from->c_str(), host_to->c_str()) == 0;
}

bool file_exists(std::string_view path) {
  std::optional<std::string> host_path = resolve_dos_path(path);
  if (!host_path || host_path->empty()) return false;
  struct stat status;
  // stat follows links, so a link to a regular file counts here, while read_regular_file() refuses
  // it.
  return stat(host_path->c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool host_file_exists(const std::string& host_path) {
  struct stat status;
  return stat(host_path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::int64_t regular_file_size(std::string_view path) {
  std::optional<std::string> host_path = resolve_dos_path(path);
  if (!host_path || host_path->empty()) return -1;
  struct stat status;
  if (stat(host_path->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

bool path_exists(std::string_view path) {
  std::optional<std::string> host_path = resolve_dos_path(path);
  struct stat status;
  return host_path && !host_path->empty() && stat(host_path->c_str(), &status) == 0;
}

std::optional<std::string> read_whole_file(std::string_view path, FileMode mode) {
  std::unique_ptr<DosFile> file = DosFile::open(path, mode);
  if (!file) return std::nullopt;
  return file->read_rest();
}

bool write_file_atomically(std::string_view path, std::string_view contents) {
  std::unique_ptr<FileReplacement> replacement = FileReplacement::begin(path);
  if (!replacement) return false;
  // Returning before commit() keeps incomplete contents from taking the target's place.
  if (!replacement->file().write(contents.data(), contents.size())) return false;
  return replacement->commit();
}

namespace {

// Opens a record file for update without following a final link; a file that is not
// there is created, exclusively, so that a link planted in the same moment is refused
// rather than followed.
int open_record_for_update(const std::string& host_path) {
  for (;;) {
    int handle = os_calls().open(host_path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (handle >= 0 || errno != ENOENT) return handle;
    mode_t mask = umask(0);
    umask(mask);
    handle = os_calls().open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666 & ~mask);
    if (handle >= 0 || errno != EEXIST) return handle;
  }
}

bool is_regular(int handle, off_t* size) {
  struct stat status;
  if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  *size = status.st_size;
  return true;
}

}  // namespace

RegularFileRead read_regular_file(std::string_view path, std::string& contents) {
  contents.clear();
  std::string host_path;
  int handle = open_dos_path(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, host_path);
  if (handle < 0) {
    if (errno == ENOENT) return RegularFileRead::absent;
    return errno == ELOOP ? RegularFileRead::link : RegularFileRead::failed;
  }
  off_t size = 0;
  RegularFileRead result = is_regular(handle, &size) ? RegularFileRead::read : RegularFileRead::not_regular;
  char buffer[8192];
  while (result == RegularFileRead::read) {
    ssize_t count = ::read(handle, buffer, sizeof buffer);
    if (count > 0) contents.append(buffer, static_cast<std::size_t>(count));
    else if (count == 0) break;
    else if (errno != EINTR) result = RegularFileRead::failed;
  }
  os_calls().close(handle);
  if (result != RegularFileRead::read) contents.clear();
  return result;
}

bool write_record_file(std::string_view path, const void* bytes, std::size_t size) {
  std::optional<std::string> host_path = resolve_dos_path(path);
  if (!host_path || host_path->empty()) return false;
  int handle = open_record_for_update(*host_path);
  if (handle < 0) return false;
  off_t old_size = 0;
  bool ok = is_regular(handle, &old_size) && os_calls().pwrite(handle, bytes, size, 0) == static_cast<ssize_t>(size);
  // A longer file of old keeps its record first; what follows it is cut, never the record.
  if (ok && old_size > static_cast<off_t>(size)) ok = os_calls().ftruncate(handle, static_cast<off_t>(size)) == 0;
  if (os_calls().close(handle) != 0) ok = false;
  return ok;
}

long read_record_file(std::string_view path, void* bytes, std::size_t size) {
  std::string host_path;
  int handle = open_dos_path(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, host_path);
  if (handle < 0) return -1;
  off_t file_size = 0;
  long got = -1;
  if (is_regular(handle, &file_size)) {
    ssize_t count;
    do {
      count = pread(handle, bytes, size, 0);
    } while (count < 0 && errno == EINTR);
    got = static_cast<long>(count);
  }
  os_calls().close(handle);
  return got;
}

}  // namespace platform
