// The INIT.SRV of the Linux BBS's settings: its values taken from fbb.conf, the file
// laid out by INIT.SRV's one writer.
#include "tools/fbbsync/init_srv.h"

namespace fbbsync {

namespace {

// An empty directory stays empty, because adding a slash would turn an unset value into the root
// directory. "mail" becomes "mail/" and "mail/" is returned unchanged. The empty test must come
// first, since back() on an empty string is undefined.
std::string with_slash(const std::string& directory) {
  return directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

}  // namespace

std::string make_init_srv(const FbbSettings& settings, const std::string& system_directory, const std::string& heading,
                          std::vector<std::string>& notes) {
  common::InitSrv values;
  values.lines[common::INIT_SRV_CALLSIGN] = settings.callsign;
  values.lines[common::INIT_SRV_SSID] = settings.ssid;
  values.lines[common::INIT_SRV_LOCATOR] = settings.locator;
  values.lines[common::INIT_SRV_QTH] = settings.city;
  // Copied without with_slash: the caller must already have ended it with a slash.
  values.lines[common::INIT_SRV_SYSTEM_DIRECTORY] = system_directory;
  values.lines[common::INIT_SRV_MESSAGES_DIRECTORY] = with_slash(settings.messages_directory);
  values.lines[common::INIT_SRV_BINARY_MESSAGES_DIRECTORY] = with_slash(settings.compressed_directory);
  values.lines[common::INIT_SRV_USERS_DOS] = settings.fbbdos;
  values.lines[common::INIT_SRV_YAPP_DIRECTORY] = with_slash(settings.yapp_directory);
  values.lines[common::INIT_SRV_DOCS_DIRECTORY] = with_slash(settings.docs_directory);
  values.lines[common::INIT_SRV_SYSOP_FIRST_NAME] = settings.sysop_first_name;
  values.lines[common::INIT_SRV_SYSOP_CALLSIGN] = settings.sysop_callsign;
  // Lines not assigned above keep what a default-constructed InitSrv holds. Changes made to fit
  // the format are reported to the caller through notes.
  return common::encode_init_srv(values, heading, notes);
}

}  // namespace fbbsync
