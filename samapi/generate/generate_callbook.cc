// Writing the synthetic callbook: the weekly ULS files in one pass over the licence
// indices with buffered writes, then the optional archives, dailies and Canadian list.
#include "samapi/generate/generate_callbook.h"

#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <system_error>

#include "common/ascii.h"
#include "platform/directory_tree.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "samapi/generate/canada_rows.h"
#include "samapi/generate/random_stream.h"
#include "samapi/generate/uls_rows.h"
#include "samapi/generate/us_licence.h"
#include "samapi/generate/zip_archive.h"

namespace samapi::generate {

namespace {

constexpr std::size_t FLUSH_BYTES = 1 << 20;
constexpr std::uint64_t DOMAIN_DAILY = 80;
constexpr std::uint64_t MAX_WEEK = 5200;  // a century of weeklies keeps every date in four digits

// A file written through a memory buffer that is handed on in large pieces.
class BufferedFile {
 public:
  int open(const std::string& host_path, std::string& error) {
    path_ = host_path;
    file_ = platform::DosFile::open(host_path, platform::FileMode::write_binary);
    if (!file_) {
      error = "cannot create " + host_path;
      return 0;
    }
    buffer_.reserve(FLUSH_BYTES + 4096);
    return 1;
  }
  std::string& buffer() { return buffer_; }
  int flush_if_full(std::string& error) { return buffer_.size() >= FLUSH_BYTES ? flush(error) : 1; }
  int close(std::string& error) {
    if (!flush(error)) return 0;
    if (!file_->close()) {
      error = "cannot write " + path_;
      return 0;
    }
    return 1;
  }

 private:
  int flush(std::string& error) {
    if (!file_->write(buffer_.data(), buffer_.size())) {
      error = "cannot write " + path_;
      return 0;
    }
    buffer_.clear();
    return 1;
  }

  std::string path_;
  std::unique_ptr<platform::DosFile> file_;
  std::string buffer_;
};

int write_weekly(const std::string& directory, const GenerateOptions& options, const UsLicenceFactory& factory,
                 std::string& error) {
  BufferedFile files[3];
  const char* names[3] = {"/EN.dat", "/AM.dat", "/HD.dat"};
  for (int file = 0; file < 3; ++file) {
    if (!files[file].open(directory + names[file], error)) return 0;
  }
  for (std::uint64_t index = 0; index < options.records; ++index) {
    UsLicence licence = factory.weekly(index);
    append_en_row(files[0].buffer(), licence);
    append_am_row(files[1].buffer(), licence);
    append_hd_row(files[2].buffer(), licence);
    for (BufferedFile& file : files) {
      if (!file.flush_if_full(error)) return 0;
    }
  }
  for (BufferedFile& file : files) {
    if (!file.close(error)) return 0;
  }
  return 1;
}

int write_canada(const std::string& directory, const GenerateOptions& options, std::string& error) {
  BufferedFile file;
  if (!file.open(directory + "/amateur_delim.txt", error)) return 0;
  CanadaRows rows(options.seed);
  CanadaRows::append_header(file.buffer());
  for (std::uint64_t index = 0; index < options.canada_rows; ++index) {
    rows.append_row(file.buffer(), index);
    if (!file.flush_if_full(error)) return 0;
  }
  return file.close(error);
}

// Daily d lists licences changed on the d-th day after the weekly file: addresses
// moved and licences cancelled under their old USIs, and licences newly granted under
// new USIs and calls. Each weekly licence appears at most once in one daily.
int write_daily(const std::string& directory, const GenerateOptions& options, const UsLicenceFactory& factory,
                std::size_t daily_index, std::uint64_t& next_new_index, std::string& error) {
  const DailyFile& daily = options.dailies[daily_index];
  const std::int32_t day = factory.reference_day() + static_cast<std::int32_t>(daily_index) + 1;
  std::string rows[3];
  std::uint64_t stride = 1, start = 0;
  if (options.records > 0) {
    start = derive_key(options.seed, DOMAIN_DAILY, daily_index) % options.records;
    stride = 1 + derive_key(options.seed, DOMAIN_DAILY + 1, daily_index) % options.records;
    while (std::gcd(stride, options.records) != 1) ++stride;
  }
  for (std::uint64_t change = 0; change < daily.changes; ++change) {
    RandomStream random(derive_key(options.seed, DOMAIN_DAILY + 2 + daily_index, change));
    std::uint32_t kind = random.below(100);
    bool reissue = kind < 70 && change < options.records;
    UsLicence licence{};
    if (reissue) {
      licence = factory.weekly((start + change * stride) % options.records);
      reissue = licence.status == 'A';
    }
    if (!reissue) {
      licence = factory.granted_later(next_new_index++, day);
    } else if (kind < 60) {
      factory.move_address(licence, daily_index, day);
    } else {
      licence.status = 'C';
      licence.cancel_day = licence.last_action_day = day;
    }
    append_en_row(rows[0], licence);
    append_am_row(rows[1], licence);
    append_hd_row(rows[2], licence);
  }
  std::vector<ZipMember> members = {
      {"EN.dat", "", std::move(rows[0])}, {"AM.dat", "", std::move(rows[1])}, {"HD.dat", "", std::move(rows[2])}};
  return write_zip_archive(directory + "/" + daily_archive_name(daily.name), members, day, error);
}

// A plain file name: letters, digits, '_', '-' and '.', not starting with '.'.
bool valid_daily_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    bool plain = common::is_ascii_letter_or_digit(c) || c == '_' || c == '-' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

std::uint64_t max_generated_records() { return UsLicenceFactory::max_records(); }
std::uint64_t max_generated_canada_rows() { return CanadaRows::max_rows(); }

std::string daily_archive_name(std::string_view name) {
  if (name.size() > 4 && name.substr(name.size() - 4) == ".zip") return std::string(name);
  return "l_am_" + std::string(name) + ".zip";
}

int generate_callbook(const GenerateOptions& options, std::string& error) {
  if (options.records > max_generated_records()) {
    error = "at most " + std::to_string(max_generated_records()) + " US licences can be generated";
    return 0;
  }
  if (options.canada_rows > max_generated_canada_rows()) {
    error = "at most " + std::to_string(max_generated_canada_rows()) + " Canadian rows can be generated";
    return 0;
  }
  if (options.week > MAX_WEEK) {
    error = "at most week " + std::to_string(MAX_WEEK) + " can be generated";
    return 0;
  }
  std::uint64_t daily_changes = 0;
  for (const DailyFile& daily : options.dailies) {
    if (!valid_daily_name(daily.name)) {
      error = "bad daily file name \"" + daily.name + "\"";
      return 0;
    }
    daily_changes += daily.changes;
  }
  // Every licence, weekly or new in a daily, owns a callsign slot of its own.
  if (daily_changes > max_generated_records() - options.records) {
    error = "at most " + std::to_string(max_generated_records()) + " US licences can be generated, dailies included";
    return 0;
  }
  std::optional<std::string> resolved = platform::resolve_dos_path(options.out_directory);
  if (!resolved) {
    error = "cannot resolve " + options.out_directory;
    return 0;
  }
  const std::string& directory = *resolved;
  if (!platform::make_directories(directory)) {
    error = "cannot create directory " + directory;
    return 0;
  }

  UsLicenceFactory factory(options.seed, options.records, options.week);
  if (!write_weekly(directory, options, factory, error)) return 0;
  const std::int32_t weekly_day = factory.reference_day();
  if (options.zip) {
    std::vector<ZipMember> members;
    for (const char* name : {"EN.dat", "AM.dat", "HD.dat"}) members.push_back({name, directory + "/" + name, ""});
    if (!write_zip_archive(directory + "/l_amat.zip", members, weekly_day, error)) return 0;
  }
  std::uint64_t next_new_index = options.records;
  for (std::size_t daily = 0; daily < options.dailies.size(); ++daily) {
    if (!write_daily(directory, options, factory, daily, next_new_index, error)) return 0;
  }
  if (options.canada_rows > 0) {
    if (!write_canada(directory, options, error)) return 0;
    if (options.zip &&
        !write_zip_archive(directory + "/amateur_delim.zip",
                           {{"amateur_delim.txt", directory + "/amateur_delim.txt", ""}}, weekly_day, error))
      return 0;
  }
  return 1;
}

}  // namespace samapi::generate
