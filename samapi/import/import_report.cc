// Formatting of the import account.
#include "samapi/import/import_report.h"

#include "samapi/import/uls_date.h"

#include <cinttypes>
#include <cstdio>

namespace samapi::import {

namespace {

std::string format(const char* pattern, std::int64_t a) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}

}  // namespace

std::int64_t FileTally::filtered_total() const {
  std::int64_t total = 0;
  for (const auto& [reason, rows] : filtered) total += rows;
  return total;
}

FileTally& ImportReport::file(const std::string& name) {
  for (FileTally& tally : files_)
    if (tally.name == name) return tally;
  files_.push_back(FileTally{});
  files_.back().name = name;
  return files_.back();
}

void ImportReport::note(const std::string& file, const char* kind, std::size_t line, const std::string& reason) {
  std::string key = file + " " + kind + ": " + reason;
  for (auto& [existing, issue] : issues_) {
    if (existing == key) {
      ++issue.count;
      if (issue.first_lines.size() < ISSUE_LINES_SHOWN) issue.first_lines.push_back(line);
      return;
    }
  }
  issues_.push_back({key, Issue{1, {line}}});
}

void ImportReport::reject(FileTally& file, std::size_t line, const std::string& reason) {
  ++file.rejected;
  note(file.name, "rejected", line, reason);
}

void ImportReport::repair(FileTally& file, std::size_t line, const std::string& reason) {
  ++file.repaired;
  note(file.name, "repaired", line, reason);
}

void ImportReport::filter(FileTally& file, const std::string& reason, std::int64_t rows) {
  if (rows != 0) file.filtered[reason] += rows;
}

std::string ImportReport::summary() const {
  std::string out;
  std::int64_t read = 0, used = 0, rejected = 0, filtered = 0;
  for (const FileTally& tally : files_) {
    out += tally.name + ": " + format("%" PRId64, tally.read) + " rows read = " + format("%" PRId64, tally.used) +
           " used + " + format("%" PRId64, tally.rejected) + " rejected + " +
           format("%" PRId64, tally.filtered_total()) + " filtered";
    if (!tally.filtered.empty()) {
      out += " (";
      bool first = true;
      for (const auto& [reason, rows] : tally.filtered) {
        if (!first) out += ", ";
        out += format("%" PRId64, rows) + " " + reason;
        first = false;
      }
      out += ")";
    }
    out += "\n";
    read += tally.read;
    used += tally.used;
    rejected += tally.rejected;
    filtered += tally.filtered_total();
  }
  for (const auto& [key, issue] : issues_) {
    out += key + ": " + format("%" PRId64, issue.count) + (issue.count == 1 ? " row, line" : " rows, lines");
    for (std::size_t i = 0; i < issue.first_lines.size(); ++i)
      out += (i == 0 ? " " : ", ") + format("%" PRId64, static_cast<std::int64_t>(issue.first_lines[i]));
    if (issue.count > static_cast<std::int64_t>(issue.first_lines.size())) out += ", ...";
    out += "\n";
  }
  out += "total: " + format("%" PRId64, read) + " rows read = " + format("%" PRId64, used) + " used + " +
         format("%" PRId64, rejected) + " rejected + " + format("%" PRId64, filtered) + " filtered\n";
  return out;
}

void add_row_account(const ImportReport& report, std::int32_t licences_dated, common::ReleaseManifest& manifest) {
  std::int64_t read = 0, rejected = 0;
  for (const FileTally& tally : report.files()) {
    read += tally.read;
    rejected += tally.rejected;
  }
  manifest.rows_read = read;
  manifest.rows_rejected = rejected;
  manifest.licences_dated = licences_dated;
}

}  // namespace samapi::import
