// Times a full `samapi import` of a generated licence set (1,500,000 licences by
// default) and its peak memory, side by side with the sqlite3 shell's bare .import of
// the same HD.dat, AM.dat and EN.dat into plain tables (no joins, no indexes; the CR of
// each CR LF stays in the last column there), and
// prints the ratio. Usage: import_bench [RECORDS] [SCRATCH_DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Measure {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

// Runs argv with stdout to /dev/null, stdin from input (or /dev/null).
Measure run(const std::vector<std::string>& argv, const std::string& input = "/dev/null") {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::freopen(input.c_str(), "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_kib = usage.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

std::string columns(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? ", c" : "c") + std::to_string(i);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string records = argc > 1 ? argv[1] : "1500000";
  std::filesystem::path scratch = argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "import-bench";
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  std::string samapi = std::string(SUITE_BIN_DIR) + "/samapi";
  std::string uls = (scratch / "uls").string();

  Measure generate = run({samapi, "generate", "--records", records, "--seed", "7", uls});
  if (generate.status != 0) {
    std::fprintf(stderr, "samapi generate failed\n");
    return 1;
  }
  std::uintmax_t bytes = 0;
  for (const char* name : {"HD.dat", "AM.dat", "EN.dat"}) bytes += std::filesystem::file_size(scratch / "uls" / name);

  std::string script_path = (scratch / "import.sql").string();
  FILE* script = std::fopen(script_path.c_str(), "w");
  std::fprintf(script, "CREATE TABLE hd(%s);\nCREATE TABLE am(%s);\nCREATE TABLE en(%s);\n.separator \"|\" \"\\n\"\n",
               columns(59).c_str(), columns(18).c_str(), columns(30).c_str());
  for (const char* table : {"hd", "am", "en"}) {
    std::string file = uls + "/" + (std::string(table) == "hd" ? "HD" : std::string(table) == "am" ? "AM" : "EN") + ".dat";
    std::fprintf(script, ".import %s %s\n", file.c_str(), table);
  }
  std::fclose(script);
  Measure bare = run({"sqlite3", (scratch / "bare.db").string()}, script_path);
  Measure import = run({samapi, "import", "--uls", uls, "--release", "BENCH", (scratch / "OUT").string()});
  if (import.status != 0 || bare.status != 0) {
    std::fprintf(stderr, "a run failed: import %d, sqlite3 %d\n", import.status, bare.status);
    return 1;
  }
  std::printf("licences: %s, source bytes: %.1f MB\n", records.c_str(), static_cast<double>(bytes) / 1e6);
  std::printf("sqlite3 .import (peer):   %7.2f s, peak %7.1f MiB\n", bare.seconds, bare.peak_kib / 1024.0);
  std::printf("samapi import:            %7.2f s, peak %7.1f MiB\n", import.seconds, import.peak_kib / 1024.0);
  std::printf("time ratio import / .import: %.2f (target at most 3.00)\n", import.seconds / bare.seconds);
  std::printf("peak memory / 1 GiB limit:   %.2f (target below 1.00)\n", import.peak_kib / (1024.0 * 1024.0));
  std::filesystem::remove_all(scratch);
  return 0;
}
