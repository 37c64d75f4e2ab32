// The account of an import or update: for every source file, how many rows were read
// and where each went (used for a written record, rejected, or filtered with a reason),
// and the lines of the first few rows that were rejected or repaired, by reason. The
// totals always add up: rows read = used + rejected + filtered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/release_manifest_format.h"

namespace samapi::import {

struct FileTally {
  std::string name;
  std::int64_t read = 0;
  std::int64_t used = 0;
  std::int64_t rejected = 0;
  std::int64_t repaired = 0;                     // also counted in used or filtered
  std::map<std::string, std::int64_t> filtered;  // reason -> rows
  std::int64_t filtered_total() const;
};

class ImportReport {
 public:
  // The tally of a file, created on first use; files keep the order of first use.
  FileTally& file(const std::string& name);

  void reject(FileTally& file, std::size_t line, const std::string& reason);
  void repair(FileTally& file, std::size_t line, const std::string& reason);
  static void filter(FileTally& file, const std::string& reason, std::int64_t rows = 1);

  const std::vector<FileTally>& files() const { return files_; }

  // The per-file lines, the issue lines and the total line.
  std::string summary() const;

 private:
  struct Issue {
    std::int64_t count = 0;
    std::vector<std::size_t> first_lines;
  };
  void note(const std::string& file, const char* kind, std::size_t line, const std::string& reason);

  std::vector<FileTally> files_;
  // (file, "rejected" or "repaired", reason) in order of first occurrence
  std::vector<std::pair<std::string, Issue>> issues_;
};

constexpr std::size_t ISSUE_LINES_SHOWN = 5;

// Adds the rows read and rejected by this run, and the date of the newest licence
// action the release holds (YYYYMMDD), to a release's manifest, where the refresh
// judges a new release by them.
void add_row_account(const ImportReport& report, std::int32_t licences_dated, common::ReleaseManifest& manifest);

}  // namespace samapi::import
