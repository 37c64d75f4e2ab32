// Converting the BBS's files one by one; a source that cannot be used leaves the
// previous output in place.
#include "tools/fbbsync/synchronise.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/console.h"
#include "platform/directory_tree.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "tools/fbbsync/fbb_conf.h"
#include "tools/fbbsync/init_srv.h"
#include "tools/fbbsync/record_layouts.h"
#include "tools/fbbsync/run_tavold.h"
#include "tools/fbbsync/synced_file.h"

namespace fbbsync {

namespace {

// Converts one record file of the BBS. Returns 1 when the output is current; an output
// found current is left in current_output as it was looked at. empty_is_none: an empty
// source holds no records (the BBS's user file before its first login) rather than
// being cut short.
int sync_records(const std::string& source, const std::string& output, std::size_t linux_size, std::size_t dos_size,
                 std::string (*convert)(const std::string&), bool empty_is_none, int* rewritten,
                 FileLook* current_output = nullptr) {
  *rewritten = 0;
  const FileLook output_look = look_at(output);
  const FileLook source_look = look_at(source);
  if (is_current(source_look, output_look) == 1) {
    if (current_output != nullptr) *current_output = output_look;
    return 1;
  }
  const std::optional<std::string> read =
      source_look.regular ? platform::read_whole_file(source, platform::FileMode::read_binary) : std::nullopt;
  if (!read) {
    platform::error_printf("fbbsync: %s is missing; %s left as it was\n", source.c_str(), output.c_str());
    return 0;
  }
  const std::string& bytes = *read;
  // Empty is the same in either layout, so it is copied as it is.
  Layout layout = bytes.empty() && empty_is_none ? Layout::dos_32bit : detect_layout(bytes, linux_size, dos_size);
  if (layout == Layout::unknown) {
    platform::error_printf(
        "fbbsync: %s is truncated: %zu bytes is no whole number of %zu-byte records; %s left as it was\n",
        source.c_str(), bytes.size(), linux_size, output.c_str());
    return 0;
  }
  const std::string converted = layout == Layout::linux_64bit ? convert(bytes) : bytes;
  if (replace_output(output, converted, source_look) == 0) {
    platform::error_printf("fbbsync: cannot write %s\n", output.c_str());
    return 0;
  }
  *rewritten = 1;
  return 1;
}

int sync_init_srv(const SyncPaths& options, const FbbSettings& settings) {
  const std::string output = options.out + "INIT.SRV";
  const FileLook conf = look_at(options.conf);
  if (is_current(conf, look_at(output)) == 1) return 1;
  std::vector<std::string> notes;
  const std::string text = make_init_srv(settings, options.out, FBBSYNC_INIT_SRV_HEADING, notes);
  for (const std::string& note : notes) platform::error_printf("fbbsync: %s: %s\n", options.conf.c_str(), note.c_str());
  if (!conf.regular || replace_output(output, text, conf) == 0) {
    platform::error_printf("fbbsync: cannot write %s\n", output.c_str());
    return 0;
  }
  return 1;
}

// data_look: the white pages' data as their sync found it current, when it did.
int sync_index(const SyncPaths& options, int data_rewritten, const FileLook& data_look) {
  const std::string wp = options.out + "wp";
  const std::string data = wp + "/TROQ_WP.DAT";
  const std::string index = wp + "/TROQ_WP.NDX";
  const FileLook data_now = data_look.exists ? data_look : look_at(data);
  if (!data_now.exists || data_now.directory) return 1;
  if (data_rewritten == 0 && is_current(data_now, look_at(index)) == 1) return 1;
  if (!data_now.regular) return 0;
  if (run_tavold(options.tavold, wp) != 1) {
    platform::error_printf("fbbsync: %s could not index %s; %s left as it was\n", options.tavold.c_str(), data.c_str(),
                           index.c_str());
    return 0;
  }
  return stamp_output(index, data_now);
}

}  // namespace

int synchronise(const SyncPaths& options) {
  if (options.out.size() > MAX_SYSTEM_DIRECTORY_LENGTH) {
    platform::error_printf("fbbsync: %s is longer than %zu characters\n", options.out.c_str(),
                           MAX_SYSTEM_DIRECTORY_LENGTH);
    return 2;
  }
  FbbSettings settings;
  if (read_fbb_settings(options.conf, settings) == 0) {
    platform::error_printf("fbbsync: %s cannot be read; nothing synchronised\n", options.conf.c_str());
    return 1;
  }
  if (settings.data_directory.empty()) {
    platform::error_printf("fbbsync: %s gives no data directory (\"data\" is empty); nothing synchronised\n",
                           options.conf.c_str());
    return 1;
  }
  platform::make_directories(options.out + "wp");
  // Runs on the same outputs (the PG entry before a turn, a sysop's cron job) take turns:
  // one that finds another at work waits for it, then finds the outputs current.
  const platform::FileLock lock =
      platform::FileLock::on_directory(options.out, platform::LockKind::exclusive, platform::LockWait::until_free);
  std::string data_directory = settings.data_directory;
  if (data_directory.back() != '/') data_directory += '/';

  int all_current = sync_init_srv(options, settings);
  int rewritten = 0;
  all_current &= sync_records(data_directory + "inf.sys", options.out + "INF.SYS", LINUX_USER_RECORD_SIZE,
                              DOS_USER_RECORD_SIZE, convert_user_records, true, &rewritten);
  FileLook white_pages;
  int wp_current = sync_records(data_directory + "wp/wp.sys", options.out + "wp/TROQ_WP.DAT", LINUX_WP_RECORD_SIZE,
                                DOS_WP_RECORD_SIZE, convert_wp_records, false, &rewritten, &white_pages);
  all_current &= wp_current;
  all_current &= sync_index(options, rewritten, white_pages);
  return all_current == 1 ? 0 : 1;
}

}  // namespace fbbsync
