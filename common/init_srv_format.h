// INIT.SRV, the BBS initialisation file: twelve counted lines, each preceded by as many
// comment lines (a line beginning with "#") as its writer likes. The lookup server reads
// counted lines 4, 5, 11 and 12; fbbsync and brevix-session write the file. A reader
// takes a line in pieces of INIT_SRV_PIECE_CHARACTERS, each piece counted, so a writer
// keeps every value to one piece and out of the comments.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class DosFile;
}

namespace common {

// The counted lines, in their order in the file.
enum InitSrvLine : std::size_t {
  INIT_SRV_CALLSIGN,
  INIT_SRV_SSID,
  INIT_SRV_LOCATOR,
  INIT_SRV_QTH,
  INIT_SRV_SYSTEM_DIRECTORY,
  INIT_SRV_MESSAGES_DIRECTORY,
  INIT_SRV_BINARY_MESSAGES_DIRECTORY,
  INIT_SRV_USERS_DOS,
  INIT_SRV_YAPP_DIRECTORY,
  INIT_SRV_DOCS_DIRECTORY,
  INIT_SRV_SYSOP_FIRST_NAME,
  INIT_SRV_SYSOP_CALLSIGN,
  INIT_SRV_LINE_COUNT
};

// A piece as read is at most 254 characters; 253 and the line feed keep a written value
// one piece however the reader's buffer meets the line end.
constexpr std::size_t INIT_SRV_PIECE_CHARACTERS = 254;
constexpr std::size_t INIT_SRV_VALUE_LIMIT = 253;

struct InitSrv {
  std::array<std::string, INIT_SRV_LINE_COUNT> lines;
};

// The file's text: the heading (a comment line saying where the file comes from), then
// each value after a comment naming it. A value beginning with "#" is written with a
// blank before it and one longer than INIT_SRV_VALUE_LIMIT is cut to it, so that each
// stays one counted line; each such change is described in notes, one entry each.
std::string encode_init_srv(const InitSrv& values, const std::string& heading, std::vector<std::string>& notes);

// The counted lines of an open file, as the lookup server has always counted them: in
// pieces, comment pieces skipped, each piece as read with its line feed if it has one
// (the reader cuts the value where it ends). Lines past the twelfth are ignored; lines
// the file lacks stay empty.
InitSrv decode_init_srv(platform::DosFile& file);

}  // namespace common
