// fbbsync, the adapter between the Linux BBS and the lookup server: it keeps INIT.SRV,
// INF.SYS and the white pages (TROQ_WP.DAT and its index) in the layouts the suite
// reads, converting each only when the BBS's own file has changed.
//
//   fbbsync --conf FBBCONF --out SYSDIR [--tavold PATH]
//
// FBBCONF is the BBS's fbb.conf (or a saved `fbbgetconf -a` listing); SYSDIR is the
// directory that BREVIX.CFG's INIT.SRV names as the BBS system directory. Exit code 0
// when every output is current, 1 when a source was refused (its previous output
// stays), 2 on a usage error.
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/run_end.h"
#include "tools/fbbsync/fbb_conf.h"
#include "tools/fbbsync/init_srv.h"
#include "tools/fbbsync/record_layouts.h"
#include "tools/fbbsync/run_tavold.h"
#include "tools/fbbsync/synced_file.h"

namespace {

// The lookup server appends "\wp\TROQ_WP.NDX" to the system directory in an 80-byte
// buffer.
constexpr std::size_t MAX_SYSTEM_DIRECTORY_LENGTH = 64;

struct Options {
  std::string conf;
  std::string out;
  std::string tavold;
};

[[noreturn]] void usage() {
  platform::error_write("usage: fbbsync --conf FBBCONF --out SYSDIR [--tavold PATH]\n");
  platform::end_run(2);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) usage();
    const std::string value = argv[++i];
    if (option == "--conf") options.conf = value;
    else if (option == "--out") options.out = value;
    else if (option == "--tavold") options.tavold = value;
    else usage();
  }
  if (options.conf.empty() || options.out.empty()) usage();
  if (options.out.back() != '/') options.out += '/';
  if (options.tavold.empty()) {
    // Beside fbbsync itself, as the package installs them.
    std::string self = platform::program_path_as_dos(argv[0]);
    std::size_t slash = self.rfind('/');
    options.tavold = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "tavold";
  }
  return options;
}

int read_whole(const std::string& path, std::string* bytes) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!file) return 0;
  bytes->clear();
  char buffer[65536];
  std::size_t got;
  while ((got = file->read(buffer, sizeof buffer)) > 0) bytes->append(buffer, got);
  return 1;
}

// Converts one record file of the BBS. Returns 1 when the output is current.
int sync_records(const std::string& source, const std::string& output, std::size_t linux_size, std::size_t dos_size,
                 std::string (*convert)(const std::string&), int* rewritten) {
  *rewritten = 0;
  if (fbbsync::output_is_current(source, output) == 1) return 1;
  long long stamp = 0;
  std::string bytes;
  if (fbbsync::source_time(source, &stamp) == 0 || read_whole(source, &bytes) == 0) {
    platform::error_printf("fbbsync: %s is missing; %s left as it was\n", source.c_str(), output.c_str());
    return 0;
  }
  fbbsync::Layout layout = fbbsync::detect_layout(bytes, linux_size, dos_size);
  if (layout == fbbsync::Layout::unknown) {
    platform::error_printf("fbbsync: %s is truncated: %zu bytes is no whole number of %zu-byte records; %s left as it was\n",
                           source.c_str(), bytes.size(), linux_size, output.c_str());
    return 0;
  }
  const std::string converted = layout == fbbsync::Layout::linux_64bit ? convert(bytes) : bytes;
  if (fbbsync::replace_output(output, converted, stamp) == 0) {
    platform::error_printf("fbbsync: cannot write %s\n", output.c_str());
    return 0;
  }
  *rewritten = 1;
  return 1;
}

int sync_init_srv(const Options& options, const fbbsync::FbbSettings& settings) {
  const std::string output = options.out + "INIT.SRV";
  if (fbbsync::output_is_current(options.conf, output) == 1) return 1;
  long long stamp = 0;
  if (fbbsync::source_time(options.conf, &stamp) == 0 ||
      fbbsync::replace_output(output, fbbsync::make_init_srv(settings, options.out), stamp) == 0) {
    platform::error_printf("fbbsync: cannot write %s\n", output.c_str());
    return 0;
  }
  return 1;
}

int sync_index(const Options& options, int data_rewritten) {
  const std::string wp = options.out + "wp";
  const std::string data = wp + "/TROQ_WP.DAT";
  const std::string index = wp + "/TROQ_WP.NDX";
  if (!platform::file_exists(data)) return 1;
  if (data_rewritten == 0 && fbbsync::output_is_current(data, index) == 1) return 1;
  long long stamp = 0;
  if (fbbsync::source_time(data, &stamp) == 0) return 0;
  if (fbbsync::run_tavold(options.tavold, wp) != 1) {
    platform::error_printf("fbbsync: %s could not index %s; %s left as it was\n", options.tavold.c_str(), data.c_str(),
                           index.c_str());
    return 0;
  }
  return fbbsync::stamp_output(index, stamp);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  if (options.out.size() > MAX_SYSTEM_DIRECTORY_LENGTH) {
    platform::error_printf("fbbsync: %s is longer than %zu characters\n", options.out.c_str(),
                           MAX_SYSTEM_DIRECTORY_LENGTH);
    platform::end_run(2);
  }
  fbbsync::FbbSettings settings;
  if (fbbsync::read_fbb_settings(options.conf, settings) == 0) {
    platform::error_printf("fbbsync: %s cannot be read; nothing synchronised\n", options.conf.c_str());
    platform::end_run(1);
  }
  std::error_code error;
  std::filesystem::create_directories(options.out + "wp", error);
  std::string data_directory = settings.data_directory;
  if (data_directory.back() != '/') data_directory += '/';

  int all_current = sync_init_srv(options, settings);
  int rewritten = 0;
  all_current &= sync_records(data_directory + "inf.sys", options.out + "INF.SYS", fbbsync::LINUX_USER_RECORD_SIZE,
                              fbbsync::DOS_USER_RECORD_SIZE, fbbsync::convert_user_records, &rewritten);
  int wp_current = sync_records(data_directory + "wp/wp.sys", options.out + "wp/TROQ_WP.DAT",
                                fbbsync::LINUX_WP_RECORD_SIZE, fbbsync::DOS_WP_RECORD_SIZE, fbbsync::convert_wp_records,
                                &rewritten);
  all_current &= wp_current;
  all_current &= sync_index(options, rewritten);
  platform::end_run(all_current == 1 ? 0 : 1);
}
