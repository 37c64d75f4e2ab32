// strace's output read back: one call a line, "PID name(args) = result", with -y giving
// each descriptor's path as "3</the/path>".
#include "tests/support/sync_trace.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "tests/support/scratch_dir.h"

namespace test_support {

namespace {

namespace fs = std::filesystem;

std::string absolute_in(const std::string& path, const std::string& directory) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(directory) / p;
  return fs::weakly_canonical(p).lexically_normal().string();
}

// The paths a call names, in order: descriptor paths ("3</a/b>") as they are, and each
// quoted name joined to the directory before it (a descriptor or AT_FDCWD) or to the
// working directory.
std::vector<std::string> named_paths(const std::string& arguments, const std::string& directory) {
  std::vector<std::string> paths;
  std::string base = directory;
  bool base_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments.compare(i, 8, "AT_FDCWD") == 0) {
      // -y names the working directory as the kernel saw it; the one the run was given
      // stands in where it does not.
      base = directory;
      base_given = true;
      i += 7;
      if (i + 1 < arguments.size() && arguments[i + 1] == '<') {
        const std::size_t end = arguments.find('>', i + 2);
        if (end == std::string::npos) break;
        base = arguments.substr(i + 2, end - i - 2);
        i = end;
      }
      continue;
    }
    const char open = arguments[i];
    if (open != '"' && open != '<') continue;
    const char close = open == '"' ? '"' : '>';
    std::size_t end = arguments.find(close, i + 1);
    if (end == std::string::npos) break;
    const std::string text = arguments.substr(i + 1, end - i - 1);
    if (open == '<') {
      base = text;
      base_given = true;
      // A descriptor's own path stands for itself unless a name follows it.
      paths.push_back(absolute_in(text, "/"));
    } else {
      if (base_given && !paths.empty() && paths.back() == absolute_in(base, "/")) paths.pop_back();
      paths.push_back(absolute_in(text, base));
      base = directory;
      base_given = false;
    }
    i = end;
  }
  return paths;
}

bool is_sync(const std::string& name) { return name == "fsync" || name == "fdatasync" || name == "syncfs"; }
bool is_rename(const std::string& name) { return name == "rename" || name == "renameat" || name == "renameat2"; }
bool is_removal(const std::string& name) { return name == "unlink" || name == "unlinkat" || name == "rmdir"; }

bool under(const std::string& path, const std::string& directory) {
  return path == directory || path.rfind(directory + "/", 0) == 0;
}

bool synced(const SyncTrace& trace, std::size_t from, std::size_t to, const std::string& path) {
  for (std::size_t i = from; i < to; ++i) {
    const TracedCall& call = trace.calls[i];
    if (is_sync(call.name) && call.succeeded && !call.paths.empty() && call.paths[0] == path) return true;
  }
  return false;
}

}  // namespace

std::vector<TracedCall> parse_strace_log(const std::string& log, const std::string& directory) {
  std::vector<TracedCall> calls;
  std::map<std::string, std::string> unfinished;  // by process id: the call's first part
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // "PID" comes first, padded with blanks to five characters.
    const std::size_t pid_end = line.find_first_not_of("0123456789");
    if (pid_end == 0 || pid_end == std::string::npos) continue;
    const std::string pid = line.substr(0, pid_end);
    const std::size_t call_at = line.find_first_not_of(' ', pid_end);
    if (call_at == std::string::npos) continue;
    std::string text = line.substr(call_at);
    constexpr std::string_view UNFINISHED = " <unfinished ...>";
    if (text.ends_with(UNFINISHED)) {
      unfinished[pid] = text.substr(0, text.size() - UNFINISHED.size());
      continue;
    }
    if (text.starts_with("<... ")) {
      const std::size_t resumed = text.find(" resumed>");
      const auto first = unfinished.find(pid);
      if (resumed == std::string::npos || first == unfinished.end()) continue;
      text = first->second + text.substr(resumed + std::string_view(" resumed>").size());
      unfinished.erase(first);
    }
    const std::size_t open = text.find('(');
    const std::size_t equals = text.rfind(" = ");
    const std::size_t result_at = equals == std::string::npos ? std::string::npos : text.rfind(')', equals);
    if (open == std::string::npos || open == 0 || result_at == std::string::npos || open > result_at) continue;
    TracedCall call;
    call.name = text.substr(0, open);
    call.arguments = text.substr(open + 1, result_at - open - 1);
    call.paths = named_paths(call.arguments, directory);
    call.succeeded = equals + 3 < text.size() && text.compare(equals + 3, 2, "-1") != 0 && text[equals + 3] != '?';
    call.line = text;
    calls.push_back(call);
  }
  return calls;
}

SyncTrace trace_syncs(const ProgramRun& run) {
  SyncTrace trace;
  ScratchDir scratch;
  const std::string log = scratch.at("strace.log");
  ProgramRun traced = run;
  traced.argv = {
      "/usr/bin/strace",
      "-f",
      "-qq",
      "-y",
      "-s",
      "4096",
      "-e",
      "signal=none",
      "-o",
      log,
      "-e",
      "trace=fsync,fdatasync,syncfs,rename,renameat,renameat2,openat,utimensat,unlink,unlinkat,rmdir,getdents64"};
  traced.argv.insert(traced.argv.end(), run.argv.begin(), run.argv.end());
  if (access("/usr/bin/strace", X_OK) != 0) return trace;
  trace.result = run_program(traced);
  std::ifstream in(log);
  if (!in) return trace;
  std::ostringstream text;
  text << in.rdbuf();
  const std::string directory = run.working_directory.empty() ? fs::current_path().string() : run.working_directory;
  trace.calls = parse_strace_log(text.str(), directory);
  trace.available = !trace.calls.empty();
  return trace;
}

std::vector<std::string> replacement_faults(const SyncTrace& trace, const std::string& target_path,
                                            const std::vector<std::string>& contents) {
  const std::string target = absolute_in(target_path, "/");
  std::vector<std::string> faults;
  std::size_t rename_at = trace.calls.size();
  for (std::size_t i = trace.calls.size(); i-- > 0;) {
    const TracedCall& call = trace.calls[i];
    if (is_rename(call.name) && call.succeeded && call.paths.size() == 2 && call.paths[1] == target) {
      rename_at = i;
      break;
    }
  }
  if (rename_at == trace.calls.size()) {
    const std::string name = fs::path(target).filename().string();
    std::string fault = "no rename onto " + target + " among " + std::to_string(trace.calls.size()) +
                        " traced calls; those naming " + name + ":";
    for (const TracedCall& call : trace.calls) {
      for (const std::string& path : call.paths) {
        if (fs::path(path).filename().string().starts_with(name)) {
          fault += "\n  " + call.line;
          break;
        }
      }
    }
    return {fault};
  }
  const std::string from = trace.calls[rename_at].paths[0];
  if (contents.empty()) {
    bool created_safely = false;
    for (std::size_t i = 0; i < rename_at; ++i) {
      const TracedCall& call = trace.calls[i];
      if (call.name == "openat" && call.succeeded && call.paths.size() == 1 && call.paths[0] == from &&
          call.arguments.find("O_EXCL") != std::string::npos &&
          call.arguments.find("O_NOFOLLOW") != std::string::npos) {
        created_safely = true;
      }
    }
    if (!created_safely) faults.push_back(from + " not created with O_EXCL and O_NOFOLLOW");
    if (!synced(trace, 0, rename_at, from)) faults.push_back(from + " not synced before its rename");
  } else {
    for (const std::string& name : contents) {
      if (!synced(trace, 0, rename_at, from + "/" + name))
        faults.push_back(from + "/" + name + " not synced before the swap");
    }
    if (!synced(trace, 0, rename_at, from)) faults.push_back("directory " + from + " not synced before the swap");
  }
  const std::string parent = fs::path(target).parent_path().string();
  std::size_t parent_synced_at = trace.calls.size();
  for (std::size_t i = rename_at + 1; i < trace.calls.size(); ++i) {
    if (synced(trace, i, i + 1, parent)) {
      parent_synced_at = i;
      break;
    }
  }
  if (parent_synced_at == trace.calls.size()) faults.push_back(parent + " not synced after the rename onto " + target);
  for (std::size_t i = rename_at + 1; i < parent_synced_at && i < trace.calls.size(); ++i) {
    const TracedCall& call = trace.calls[i];
    if (!is_removal(call.name)) continue;
    for (const std::string& path : call.paths) {
      if (under(path, from)) faults.push_back("replaced " + path + " removed before the rename was synced");
    }
  }
  return faults;
}

}  // namespace test_support
