// Reading a settings file without a shell.
#include "common/settings_file.h"

#include <memory>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "platform/console.h"
#include "platform/dos_file.h"

namespace common {

namespace {

bool is_name_character(char c, bool first) { return c == '_' || is_ascii_letter(c) || (!first && is_ascii_digit(c)); }

struct Word {
  std::string text;
  bool quoted = false;
};

// Splits a line into words at blanks outside quotes, the quotes removed; false when a
// quote is left open. commented tells whether a comment ends the line.
bool split_words(std::string_view line, std::vector<Word>& words, bool& commented) {
  Word word;
  bool in_word = false;
  char quote = 0;
  commented = false;
  for (char c : line) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      else word.text += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_word = word.quoted = true;
    } else if (c == '#' && !in_word) {
      commented = true;
      break;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word = Word();
      in_word = false;
    } else {
      word.text += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return quote == 0;
}

bool parse_assignment(const std::string& assignment, Setting& setting) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  setting.name = assignment.substr(0, equals);
  for (std::size_t i = 0; i < setting.name.size(); ++i) {
    if (!is_name_character(setting.name[i], i == 0)) return false;
  }
  setting.value = assignment.substr(equals + 1);
  return true;
}

}  // namespace

int read_settings_file(const std::string& path, const char* who, const std::function<void(const Setting&)>& take) {
  return read_settings_file(path, take, [who, &path](int line_number, const std::string& why) {
    platform::error_printf("%s: %s line %d %s\n", who, path.c_str(), line_number, why.c_str());
  });
}

int read_checked_settings(const std::string& path, const char* who,
                          const std::function<const char*(const Setting&)>& take) {
  bool all_taken = true;
  const int read = read_settings_file(path, who, [&](const Setting& setting) {
    const char* why = take(setting);
    if (why == nullptr) return;
    platform::error_printf("%s: %s line %d: %s %s\n", who, path.c_str(), setting.line_number, setting.name.c_str(),
                           why);
    all_taken = false;
  });
  if (read < 0) return -1;
  return read == 1 && all_taken ? 1 : 0;
}

int read_settings_file(const std::string& path, const std::function<void(const Setting&)>& take,
                       const std::function<void(int line_number, const std::string& why)>& refuse) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::read_text);
  if (!file) return -1;
  int ok = 1;
  int line_number = 0;
  std::string whole;
  bool too_long = false;
  auto take_line = [&] {
    ++line_number;
    std::string_view line(whole);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (too_long) {
      refuse(line_number, "is longer than " + std::to_string(MAX_SETTINGS_LINE) + " characters; not taken");
      ok = 0;
    } else {
      std::vector<Word> words;
      bool commented = false;
      // A NUL byte would cut a value where the program given it reads it.
      bool parsed = line.find('\0') == std::string_view::npos && split_words(line, words, commented);
      bool exported = parsed && !words.empty() && words[0].text == "export";
      for (std::size_t i = exported ? 1 : 0; parsed && i < words.size(); ++i) {
        Setting setting;
        setting.exported = exported;
        setting.line_number = line_number;
        setting.quoted = words[i].quoted;
        setting.commented = commented && i + 1 == words.size();
        parsed = parse_assignment(words[i].text, setting);
        if (parsed) take(setting);
      }
      if (!parsed || (exported && words.size() == 1)) {
        refuse(line_number, "is no NAME=value assignment");
        ok = 0;
      }
    }
    whole.clear();
    too_long = false;
  };
  // A line is taken whole or not at all: the tail of a long line read as a line of its
  // own could be an assignment hidden behind a comment.
  char buffer[1024];
  while (const std::size_t piece = file->read_line(buffer, sizeof buffer)) {
    if (whole.size() + piece > MAX_SETTINGS_LINE + 1) too_long = true;
    if (!too_long) whole.append(buffer, piece);
    if (buffer[piece - 1] == '\n') take_line();
  }
  if (!whole.empty() || too_long) take_line();
  return ok;
}

}  // namespace common
