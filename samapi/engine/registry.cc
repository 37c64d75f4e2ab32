// The registry file of loaded callbooks, read and rewritten through the DOS file layer.
// Lines are "ID DIRECTORY"; the directory is the rest of the line and may hold blanks.
// Blank lines and lines beginning with "#" are passed over.
//
// The registry is state that samapi load and unload rewrite, so it lives under
// /var/lib, out of the files dpkg keeps as configuration. A registry left at its old
// place, /etc/samapi.conf, is still read until the first load or unload writes the new
// one from its entries; the old file itself is never written.
#include "samapi/engine/registry.h"

#include <memory>

#include "common/multiplex_id.h"
#include "platform/dos_file.h"
#include "platform/environment.h"

namespace samapi {

namespace {

constexpr const char* DEFAULT_REGISTRY_PATH = "/var/lib/samapi/samapi.conf";
constexpr const char* FORMER_REGISTRY_PATH = "/etc/samapi.conf";

// One whole line however long, without its line end; false at the end of the file.
bool read_whole_line(platform::DosFile& file, std::string& line) {
  line.clear();
  char buffer[512];
  bool any = false;
  while (file.read_line(buffer, sizeof buffer)) {
    any = true;
    line += buffer;
    if (!line.empty() && line.back() == '\n') break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return any;
}

}  // namespace

std::string registry_path() {
  std::optional<std::string> path = platform::get_environment("SAMAPI_REGISTRY");
  if (path && !path->empty()) return *path;
  return DEFAULT_REGISTRY_PATH;
}

std::string registry_read_path() {
  const std::string path = registry_path();
  if (path == DEFAULT_REGISTRY_PATH && !platform::file_exists(path) && platform::file_exists(FORMER_REGISTRY_PATH)) {
    return FORMER_REGISTRY_PATH;
  }
  return path;
}

RegistryContents read_registry_lines() {
  RegistryContents contents;
  std::unique_ptr<platform::DosFile> file =
      platform::DosFile::open(registry_read_path(), platform::FileMode::read_text);
  if (!file) return contents;
  std::string line;
  int line_number = 0;
  while (read_whole_line(*file, line)) {
    ++line_number;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::size_t blank = line.find_first_of(" \t", start);
    const std::size_t directory_start = blank == std::string::npos ? blank : line.find_first_not_of(" \t", blank);
    const std::string id_text = line.substr(start, blank == std::string::npos ? blank : blank - start);
    const std::optional<std::uint16_t> id = common::parse_multiplex_id(id_text);
    if (directory_start == std::string::npos || !id) {
      contents.unparsed_lines.push_back(line_number);
      continue;
    }
    std::string directory = line.substr(directory_start);
    while (!directory.empty() && (directory.back() == ' ' || directory.back() == '\t')) directory.pop_back();
    contents.entries[*id] = directory;
  }
  return contents;
}

std::map<std::uint16_t, std::string> read_registry() { return read_registry_lines().entries; }

std::optional<std::string> registered_directory(std::uint16_t id) {
  std::map<std::uint16_t, std::string> entries = read_registry();
  auto found = entries.find(id);
  if (found == entries.end()) return std::nullopt;
  return found->second;
}

bool write_registry(const std::map<std::uint16_t, std::string>& entries) {
  return write_registry_file(registry_path(), entries);
}

bool write_registry_file(const std::string& path, const std::map<std::uint16_t, std::string>& entries) {
  std::string text = "# Callbooks loaded for the callbook interface: multiplex id, SAM data directory.\n";
  for (const auto& [id, directory] : entries) {
    if (directory.find_first_of("\r\n") != std::string::npos) return false;
    text += std::to_string(id) + " " + directory + "\n";
  }
  return platform::write_file_atomically(path, text);
}

}  // namespace samapi
