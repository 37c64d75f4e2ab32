// DOS-style path resolution onto the Linux file system: drive letters through
// $DOS_DRIVE_X, both separators, and names matched without regard to ASCII case.
#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>

#include "platform/environment.h"
#include "platform/os_calls.h"
#include "platform/pinned_directory.h"

namespace platform {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

// Splits on both separators; empty components (doubled or trailing separators) are dropped.
std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// directory + component, where an empty directory stands for the current directory.
std::string join(const std::string& directory, std::string_view component) {
  if (directory.empty()) return std::string(component);
  std::string joined = directory;
  if (joined.back() != '/') joined += '/';
  joined.append(component);
  return joined;
}

bool entry_exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// The entry of directory that equals component ignoring ASCII case; of several, the
// least in byte order, so that the choice does not depend on the directory's order.
// Upper-case letters sort before lower-case ones, so the name in upper case is the least
// of its kind wherever it exists: one look for it spares reading the directory in the
// common case of a DOS installation, whose names are in upper case.
std::optional<std::string> find_entry_ignoring_case(const std::string& directory, std::string_view component) {
  std::string upper(component);
  for (char& c : upper) c = ascii_upper(c);
  if (entry_exists(join(directory, upper))) return upper;
  DIR* stream = opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(stream)) {
    std::string_view name(entry->d_name);
    if (equal_ignoring_ascii_case(name, component) && (!found || name < *found)) found = std::string(name);
  }
  closedir(stream);
  return found;
}

// The directories a run has found, so that each is looked up once: a turn resolves a
// dozen paths through the same few directories. Only absolute paths are kept (a
// relative one changes meaning with the current directory), and only directories found
// to exist, so that one created later in the run is still seen. A key is a directory's
// path as written below its resolved parent; its value is the directory resolved.
std::map<std::string, std::string>& found_directories() {
  static std::map<std::string, std::string> found;
  return found;
}

std::optional<std::string> found_directory(const std::string& as_written) {
  const auto& found = found_directories();
  auto at = found.find(as_written);
  if (at == found.end()) return std::nullopt;
  return at->second;
}

void remember_directory(const std::string& as_written, const std::string& resolved) {
  if (!as_written.empty() && as_written[0] == '/') found_directories()[as_written] = resolved;
}

// The host directory a path starts from ("" the current directory, "/" the root),
// taking its drive off rest; nullopt for a drive without a mapping.
std::optional<std::string> path_start(std::string_view& rest) {
  if (rest.size() >= 2 && rest[1] == ':' && is_ascii_letter(rest[0])) {
    const std::string variable = std::string("DOS_DRIVE_") + ascii_upper(rest[0]);
    std::optional<std::string> mapping = get_environment(variable.c_str());
    if (!mapping || mapping->empty()) return std::nullopt;
    // A drive's path is taken from its root whether or not a separator follows "X:";
    // the mapping itself is a host directory used as written.
    rest.remove_prefix(2);
    return mapping;
  }
  if (!rest.empty() && is_separator(rest[0])) return std::string("/");
  return std::string();
}

// The path with every component as written, the pinned directory's handle put in place
// of that directory wherever the path passes through it; directories, when given,
// receives the path after each component but the last. No file is looked at. The path
// grows in place: most paths exist as written, and want no copy of each directory.
std::string as_written_path(std::string path, const std::vector<std::string_view>& components,
                            std::vector<std::string>* directories) {
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (std::optional<std::string> handle = pinned_handle_for(path)) path = std::move(*handle);
    if (!path.empty() && path.back() != '/') path += '/';
    path.append(components[i]);
    if (directories != nullptr && i + 1 < components.size()) directories->push_back(path);
  }
  if (std::optional<std::string> handle = pinned_handle_for(path)) path = std::move(*handle);
  return path;
}

// The walk for a path that does not exist as written: component by component, each
// taken as written when it exists, else the entry that matches it ignoring case, until
// one is missing. The last component is then known to be missing as written when every
// directory before it was taken as written.
std::string resolve_by_walking(std::string resolved, const std::vector<std::string_view>& components) {
  bool searching = true;  // false once a component is missing: nothing below it exists
  bool all_as_written = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    if (std::optional<std::string> handle = pinned_handle_for(resolved)) resolved = *handle;
    std::string as_written = join(resolved, components[i]);
    if (searching && !last) {
      if (std::optional<std::string> known = found_directory(as_written)) {
        all_as_written = all_as_written && *known == as_written;
        resolved = std::move(*known);
        continue;
      }
    }
    if (searching && ((last && all_as_written) || !entry_exists(as_written))) {
      if (std::optional<std::string> entry = find_entry_ignoring_case(resolved, components[i])) {
        std::string matched = join(resolved, *entry);
        if (!last) remember_directory(as_written, matched);
        resolved = std::move(matched);
        all_as_written = false;
        continue;
      }
      searching = false;
    } else if (searching && !last) {
      remember_directory(as_written, as_written);
    }
    resolved = std::move(as_written);
  }
  if (std::optional<std::string> handle = pinned_handle_for(resolved)) resolved = *handle;
  return resolved;
}

}  // namespace

std::optional<std::string> dos_path_as_written(std::string_view path) {
  std::string_view rest = path;
  std::optional<std::string> start = path_start(rest);
  if (!start) return std::nullopt;
  std::string written = as_written_path(std::move(*start), split_components(rest), nullptr);
  if (written.empty() && !path.empty()) written = ".";
  return written;
}

std::optional<std::string> resolve_dos_path(std::string_view path) {
  std::string_view rest = path;
  std::optional<std::string> start = path_start(rest);
  if (!start) return std::nullopt;
  const std::vector<std::string_view> components = split_components(rest);

  // A path that exists as written is its own resolution: one look settles it. When only
  // its last component is missing as written, one more look at its directory settles
  // every directory above it.
  std::string resolved = as_written_path(*start, components, nullptr);
  if (!components.empty() && !entry_exists(resolved)) {
    std::vector<std::string> directories;
    as_written_path(*start, components, &directories);
    if (!directories.empty() && !found_directory(directories.back()) && entry_exists(directories.back())) {
      for (const std::string& directory : directories) remember_directory(directory, directory);
    }
    resolved = resolve_by_walking(std::move(*start), components);
  }
  if (resolved.empty() && !path.empty()) resolved = ".";
  return resolved;
}

int open_dos_path(std::string_view path, int flags, std::string& host_path) {
  std::optional<std::string> written = dos_path_as_written(path);
  if (!written || written->empty()) {
    errno = EINVAL;
    return -1;
  }
  const int descriptor = os_calls().open(written->c_str(), flags, 0);
  if (descriptor >= 0) {
    host_path = std::move(*written);
    return descriptor;
  }
  const int failure = errno;
  std::optional<std::string> resolved = resolve_dos_path(path);
  if (resolved && !resolved->empty() && *resolved != *written) {
    host_path = std::move(*resolved);
    return os_calls().open(host_path.c_str(), flags, 0);
  }
  host_path = std::move(*written);
  errno = failure;
  return -1;
}

void forget_found_directories() { found_directories().clear(); }

std::string current_directory() {
  std::string buffer(256, '\0');
  while (true) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
}

std::string program_path_as_dos(std::string_view argv0) {
  if (!argv0.empty() && argv0[0] == '/') return std::string(argv0);
  // The current directory comes from getcwd and holds no symbolic links, so a leading
  // ".." may take its parent; after a component of argv0 itself, which may be a link,
  // ".." stays as written. "." components and doubled slashes are dropped.
  std::vector<std::string> components;
  std::string cwd = current_directory();
  for (std::string_view part : split_components(cwd)) components.emplace_back(part);
  std::size_t physical = components.size();  // components[0, physical) are physical
  std::size_t start = 0;
  while (start <= argv0.size()) {
    std::size_t end = argv0.find('/', start);
    if (end == std::string_view::npos) end = argv0.size();
    std::string_view part = argv0.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && physical > 0 && physical == components.size()) {
      components.pop_back();
      --physical;
      continue;
    }
    components.emplace_back(part);
  }
  std::string result;
  for (const std::string& component : components) result += "/" + component;
  return result.empty() ? "/" : result;
}

std::vector<std::string> split_search_path(std::string_view path_value) {
  const char separator = path_value.find(';') != std::string_view::npos ? ';' : ':';
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start <= path_value.size()) {
    std::size_t end = path_value.find(separator, start);
    if (end == std::string_view::npos) end = path_value.size();
    if (end > start) entries.emplace_back(path_value.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

}  // namespace platform
