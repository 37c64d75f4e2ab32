// DOS-style path resolution: the seam between the paths that configuration files and
// command lines carry (C:\BBS\INIT.SRV, wp\TROQ_WP.NDX) and the Linux file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Turns a DOS or Linux path into a host path. Both "\" and "/" separate components;
// a leading "X:" maps to the directory in $DOS_DRIVE_X (no mapping: nullopt). Each
// component is taken as written when it exists, else the entry of its directory that
// equals it ignoring ASCII case. When nothing matches, the remaining components are
// kept as written, so the result names where a new file would be created.
// A path that exists as written costs one look; the directories found on the way
// otherwise are remembered for the rest of the run.
std::optional<std::string> resolve_dos_path(std::string_view path);

// The host path with every component as written (the drive mapped, the pinned
// directory's handle in place), looking at no file: for an open that tries it first and
// takes resolve_dos_path only when it fails. nullopt for a drive without a mapping.
std::optional<std::string> dos_path_as_written(std::string_view path);

// Opens path (with flags that create nothing) as written first, where nearly every file
// is, and resolved ignoring case, and opened again, only when that fails and the
// resolution names another entry; the same file an open of resolve_dos_path's answer
// would reach. host_path receives the path opened or tried. -1 with errno set when
// nothing opens; EINVAL for a drive without a mapping.
int open_dos_path(std::string_view path, int flags, std::string& host_path);

// Drops the directories remembered; for a change of the pinned directory, whose handle
// the remembered paths below it name, and for tests.
void forget_found_directories();

// The program path as DOS gave it to a program: argv[0] made absolute against the
// current directory, symbolic links kept.
std::string program_path_as_dos(std::string_view argv0);

// Splits a PATH value on ";" when it holds one (DOS style), otherwise on ":".
// Empty entries are dropped.
std::vector<std::string> split_search_path(std::string_view path_value);

// The current directory as an absolute path.
std::string current_directory();

}  // namespace platform
