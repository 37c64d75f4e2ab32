// Row assembly with one line of look-ahead: a line that does not begin with the
// record type continues the record before it.
#include "samapi/import/uls_record_reader.h"

#include <algorithm>

namespace samapi::import {

void split_fields(const std::string& line, char separator, Fields& fields) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = line.find(separator, start);
    std::size_t stop = end == std::string::npos ? line.size() : end;
    if (count == fields.size()) fields.emplace_back();
    fields[count].assign(line, start, stop - start);
    ++count;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  fields.resize(count);
}

UlsRecordReader::UlsRecordReader(LineReader& lines, const UlsLayout& layout, ImportReport& report, FileTally& tally)
    : lines_(lines), layout_(layout), report_(report), tally_(tally) {}

bool UlsRecordReader::starts_record(const std::string& line) const {
  return line.size() >= 3 && line.compare(0, 2, layout_.record_type) == 0 && line[2] == '|';
}

bool UlsRecordReader::next_line(std::string& line) {
  if (has_pending_) {
    line.swap(pending_);
    has_pending_ = false;
    first_line_ = pending_line_;
    return true;
  }
  if (!lines_.next(line)) return false;
  first_line_ = lines_.line_number();
  return true;
}

bool UlsRecordReader::next(Fields& fields) {
  std::string record;
  for (;;) {
    if (!next_line(record)) return false;
    if (record.empty()) continue;  // a blank line is no row
    ++tally_.read;
    bool too_long = lines_.too_long();
    if (!too_long && !starts_record(record)) {
      report_.reject(tally_, first_line_, std::string("does not begin with ") + layout_.record_type + "|");
      continue;
    }
    // The separators are counted once per line, so that a record broken across many
    // lines is joined in time proportional to its length.
    std::size_t separators = static_cast<std::size_t>(std::count(record.begin(), record.end(), '|'));
    bool joined = false;
    while (separators + 1 < layout_.field_count) {
      if (!lines_.next(pending_)) break;
      if (starts_record(pending_) && !lines_.too_long()) {
        has_pending_ = true;
        pending_line_ = lines_.line_number();
        break;
      }
      // The line break stood inside a field's text; it reads as a blank there. The
      // lines of a record already too long are passed over with it.
      if (lines_.too_long() || record.size() + 1 + pending_.size() > MAX_LINE_BYTES) too_long = true;
      if (too_long) continue;
      separators += static_cast<std::size_t>(std::count(pending_.begin(), pending_.end(), '|'));
      record += ' ';
      record += pending_;
      joined = true;
    }
    if (too_long) {
      report_.reject(tally_, first_line_, "row longer than " + std::to_string(MAX_LINE_BYTES) + " bytes");
      continue;
    }
    if (joined) report_.repair(tally_, first_line_, "record broken across lines, joined");
    split_fields(record, '|', fields);
    if (mend(fields)) return true;
  }
}

bool UlsRecordReader::mend(Fields& fields) {
  bool quoted = false;
  for (std::string& text : fields) {
    if (text.find('"') == std::string::npos) continue;
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    quoted = true;
  }
  if (quoted) report_.repair(tally_, first_line_, "stray '\"' removed");
  if (layout_.sound(fields)) return true;
  if (fields.size() <= layout_.field_count) {
    report_.reject(tally_, first_line_, "fields do not fit the layout");
    return false;
  }
  // Each candidate rejoins `width` extra fields into the free-text field at `at`.
  // A stray "|" typed inside a text splits it into two non-empty parts, so rejoining
  // an empty neighbour is the weaker reading; adjacent free-text fields (street and
  // city) can still both fit, and such a row is rejected rather than guessed at.
  // A real row has one or two stray bars; one with more than MAX_STRAY_BARS is no
  // licence row, and is rejected without a search that would grow with its bars.
  std::size_t extra = fields.size() - layout_.field_count;
  if (extra > MAX_STRAY_BARS) {
    report_.reject(tally_, first_line_, "more fields than the layout, none can be rejoined");
    return false;
  }
  // At most MAX_STRAY_BARS widths at each text field: the search costs a bounded
  // number of passes over the row.
  struct Candidate {
    std::size_t at, width;
    bool joins_empty;
  };
  auto build = [&fields](const Candidate& c) {
    Fields candidate(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(c.at));
    std::string merged = fields[c.at];
    for (std::size_t k = 1; k <= c.width; ++k) {
      if (!merged.empty() && !fields[c.at + k].empty()) merged += ' ';
      merged += fields[c.at + k];
    }
    candidate.push_back(merged);
    candidate.insert(candidate.end(), fields.begin() + static_cast<std::ptrdiff_t>(c.at + c.width + 1), fields.end());
    return candidate;
  };
  std::vector<Candidate> sound;
  for (std::size_t width = 1; width <= extra; ++width) {
    for (std::size_t at : layout_.text_fields) {
      if (at + width >= fields.size()) continue;
      bool empty_part = false;
      for (std::size_t k = 0; k <= width; ++k) empty_part = empty_part || fields[at + k].empty();
      const Candidate candidate{at, width, empty_part};
      if (layout_.sound(build(candidate))) sound.push_back(candidate);
    }
    if (!sound.empty()) break;
  }
  if (std::any_of(sound.begin(), sound.end(), [](const Candidate& c) { return !c.joins_empty; })) {
    std::erase_if(sound, [](const Candidate& c) { return c.joins_empty; });
  }
  if (sound.size() > 1) {
    std::erase_if(sound, [&](const Candidate& c) { return !layout_.consistent(build(c)); });
  }
  if (sound.size() == 1) {
    fields = build(sound.front());
    report_.repair(tally_, first_line_, "stray '|' in a text field, rejoined");
    return true;
  }
  report_.reject(tally_, first_line_,
                 sound.empty() ? "more fields than the layout, none can be rejoined"
                               : "stray '|', cannot tell which field holds it");
  return false;
}

}  // namespace samapi::import
