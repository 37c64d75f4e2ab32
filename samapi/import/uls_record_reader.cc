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
    if (!starts_record(record)) {
      report_.reject(tally_, first_line_, std::string("does not begin with ") + layout_.record_type + "|");
      continue;
    }
    bool joined = false;
    while (static_cast<std::size_t>(std::count(record.begin(), record.end(), '|')) + 1 < layout_.field_count) {
      if (!lines_.next(pending_)) break;
      if (starts_record(pending_)) {
        has_pending_ = true;
        pending_line_ = lines_.line_number();
        break;
      }
      // The line break stood inside a field's text; it reads as a blank there.
      record += ' ';
      record += pending_;
      joined = true;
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
  std::size_t extra = fields.size() - layout_.field_count;
  std::vector<Fields> sound;
  std::vector<bool> joins_empty;
  for (std::size_t width = 1; width <= extra; ++width) {
    for (std::size_t at : layout_.text_fields) {
      if (at + width >= fields.size()) continue;
      Fields candidate(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(at));
      std::string merged = fields[at];
      bool empty_part = fields[at].empty();
      for (std::size_t k = 1; k <= width; ++k) {
        empty_part = empty_part || fields[at + k].empty();
        if (!merged.empty() && !fields[at + k].empty()) merged += ' ';
        merged += fields[at + k];
      }
      candidate.push_back(merged);
      candidate.insert(candidate.end(), fields.begin() + static_cast<std::ptrdiff_t>(at + width + 1), fields.end());
      if (!layout_.sound(candidate)) continue;
      sound.push_back(std::move(candidate));
      joins_empty.push_back(empty_part);
    }
    if (!sound.empty()) break;
  }
  if (std::count(joins_empty.begin(), joins_empty.end(), false) > 0) {
    for (std::size_t i = sound.size(); i-- > 0;)
      if (joins_empty[i]) sound.erase(sound.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (sound.size() > 1) {
    std::erase_if(sound, [&](const Fields& candidate) { return !layout_.consistent(candidate); });
  }
  if (sound.size() == 1) {
    fields = std::move(sound.front());
    report_.repair(tally_, first_line_, "stray '|' in a text field, rejoined");
    return true;
  }
  report_.reject(tally_, first_line_,
                 sound.empty() ? "more fields than the layout, none can be rejoined"
                               : "stray '|', cannot tell which field holds it");
  return false;
}

}  // namespace samapi::import
