// Reader of the BBS's configuration for fbbsync.
#include "tools/fbbsync/fbb_conf.h"

#include <cctype>
#include <memory>

#include "platform/dos_file.h"

namespace fbbsync {

namespace {

// Turns a configuration text into FbbSettings, one line at a time. read_fbb_settings gathers a
// line, trims it, splits it into key and value by one of two layouts and hands both to apply,
// which picks the field by the shortened key. Fields that no line names keep what the caller
// passed in.
std::string trimmed(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string key_abbreviation(const std::string& key) {
  std::string abbreviation;
  for (std::size_t i = 0; i < key.size() && abbreviation.size() < 4; ++i) {
    // tolower is undefined for negative values, which a plain char above 127 may have, hence the
    // cast.
    abbreviation.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(key[i]))));
  }
  return abbreviation;
}

// Unknown keys are ignored. When a key comes twice the later line wins, and an empty value
// replaces the default as well.
void apply(FbbSettings& settings, const std::string& key, const std::string& value) {
  const std::string k = key_abbreviation(key);
  if (k == "call") settings.callsign = value;
  else if (k == "ssid") settings.ssid = value;
  else if (k == "qral") settings.locator = value;
  else if (k == "city") settings.city = value;
  else if (k == "data") settings.data_directory = value;
  else if (k == "mess") settings.messages_directory = value;
  else if (k == "comp") settings.compressed_directory = value;
  else if (k == "fbbd") settings.fbbdos = value;
  else if (k == "yapp") settings.yapp_directory = value;
  else if (k == "docs") settings.docs_directory = value;
  else if (k == "name") settings.sysop_first_name = value;
  else if (k == "syso") settings.sysop_callsign = value;
}

}  // namespace

int read_fbb_settings(const std::string& path, FbbSettings& settings) {
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::read_text);
  if (!file) return 0;
  char piece[1024];
  std::string line;
  while (const std::size_t length = file->read_line(piece, sizeof piece)) {
    line.append(piece, length);
    // A line longer than the buffer arrives in pieces, so text is collected until its newline is
    // seen.
    if (line.back() != '\n') continue;
    const std::string text = trimmed(line);
    line.clear();
    if (text.empty() || text[0] == '#') continue;
    // fbbgetconf: a source letter, a blank, the key, a tab, the value.
    if (text.size() > 2 && (text[0] == 's' || text[0] == 'd') && text[1] == ' ' &&
        text.find('\t') != std::string::npos) {
      std::size_t tab = text.find('\t');
      // "s city<TAB>PARIS" gives the key "city", from position 2 up to the tab, and the value
      // "PARIS". A line with nothing after its tab lost the tab in trimming and does not get here.
      apply(settings, text.substr(2, tab - 2), trimmed(text.substr(tab + 1)));
      continue;
    }
    // Only the first "=" separates, so a value may contain more of them.
    std::size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    apply(settings, trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)));
  }
  // Text is still pending here only when the file does not end with a newline.
  if (!line.empty()) {
    const std::string text = trimmed(line);
    std::size_t equals = text.find('=');
    if (!text.empty() && text[0] != '#' && equals != std::string::npos) {
      apply(settings, trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)));
    }
  }
  return 1;
}

}  // namespace fbbsync
