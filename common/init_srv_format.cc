// The one writer and the one reader of INIT.SRV's counted lines.
#include "common/init_srv_format.h"

#include "platform/dos_file.h"

namespace common {

namespace {

// The comment a writer puts before each counted line, as the BBS's own INIT.SRV has them.
constexpr const char* LINE_COMMENTS[INIT_SRV_LINE_COUNT] = {
    "Callsign and H-address (Do not include SSID !)",
    "SSID for the BBS",
    "Qra locator",
    "Qth (variable $c)",
    "Directory for files used by the BBS (INF.SYS, WP/WP.SYS)",
    "Directory for messages",
    "Directory for binary-messages",
    "Directory for users DOS",
    "Directory for Yapp-files",
    "Directory for DOCS",
    "First-name of sysop",
    "Sysops callsign",
};

}  // namespace

std::string encode_init_srv(const InitSrv& values, const std::string& heading, std::vector<std::string>& notes) {
  std::string text = heading + "\n";
  for (std::size_t n = 0; n < INIT_SRV_LINE_COUNT; ++n) {
    const std::string comment = LINE_COMMENTS[n];
    std::string line = values.lines[n];
    if (!line.empty() && line[0] == '#') {
      line.insert(0, 1, ' ');
      notes.push_back("the value for \"" + comment +
                      "\" begins with \"#\", which INIT.SRV reads as a comment; written with a blank before it");
    }
    if (line.size() > INIT_SRV_VALUE_LIMIT) {
      line.resize(INIT_SRV_VALUE_LIMIT);
      notes.push_back("the value for \"" + comment + "\" is longer than " + std::to_string(INIT_SRV_VALUE_LIMIT) +
                      " characters; cut to them");
    }
    text += "#\n# " + comment + "\n" + line + "\n";
  }
  return text;
}

InitSrv decode_init_srv(platform::DosFile& file) {
  InitSrv values;
  char piece[INIT_SRV_PIECE_CHARACTERS + 1];
  std::size_t counted = 0;
  while (file.read_line(piece, sizeof piece)) {
    if (piece[0] == '#') continue;
    if (counted < INIT_SRV_LINE_COUNT) values.lines[counted] = piece;
    ++counted;
  }
  return values;
}

}  // namespace common
