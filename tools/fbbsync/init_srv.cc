// Text of an INIT.SRV made from the BBS's settings, laid out as the BBS's own INIT.SRV with a
// comment line before each value.
#include "tools/fbbsync/init_srv.h"

namespace fbbsync {

namespace {

std::string with_slash(const std::string& directory) {
  return directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

}  // namespace

std::string make_init_srv(const FbbSettings& settings, const std::string& system_directory, const std::string& heading,
                          std::vector<std::string>& notes) {
  std::string text = heading + "\n";
  auto value = [&text, &notes](const char* comment, const std::string& given) {
    std::string line = given;
    if (!line.empty() && line[0] == '#') {
      line.insert(0, 1, ' ');
      notes.push_back(std::string("the value for \"") + comment +
                      "\" begins with \"#\", which INIT.SRV reads as a comment; written with a blank before it");
    }
    if (line.size() > INIT_LINE_LIMIT) {
      line.resize(INIT_LINE_LIMIT);
      notes.push_back(std::string("the value for \"") + comment + "\" is longer than " +
                      std::to_string(INIT_LINE_LIMIT) + " characters; cut to them");
    }
    text += "#\n# ";
    text += comment;
    text += "\n";
    text += line;
    text += "\n";
  };
  value("Callsign and H-address (Do not include SSID !)", settings.callsign);
  value("SSID for the BBS", settings.ssid);
  value("Qra locator", settings.locator);
  value("Qth (variable $c)", settings.city);
  value("Directory for files used by the BBS (INF.SYS, WP/WP.SYS)", system_directory);
  value("Directory for messages", with_slash(settings.messages_directory));
  value("Directory for binary-messages", with_slash(settings.compressed_directory));
  value("Directory for users DOS", settings.fbbdos);
  value("Directory for Yapp-files", with_slash(settings.yapp_directory));
  value("Directory for DOCS", with_slash(settings.docs_directory));
  value("First-name of sysop", settings.sysop_first_name);
  value("Sysops callsign", settings.sysop_callsign);
  return text;
}

}  // namespace fbbsync
