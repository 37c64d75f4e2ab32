// The message catalogue: every text the server shows the user, but for a few fixed
// lines, comes by number from the message file of the user's language. The file stays
// open for the run; it is read once, at the first request, and indexed.
#pragma once

#include <cstdint>

namespace server {

// The blocks of the catalogue by number (block 1 is the label lines; 16 and 26 only
// hold their places). A plain enum over the 16-bit block number, so that each is
// passed to print_message_block as it stands.
enum MessageBlock : std::int16_t {
  BLOCK_GREETING = 2,
  BLOCK_MENU_PROMPT = 3,
  BLOCK_MENU_HELP = 4,
  BLOCK_CALL_PROMPT = 5,
  BLOCK_CALL_HELP = 6,
  BLOCK_LAST_NAME_PROMPT = 7,
  BLOCK_LAST_NAME_HELP = 8,
  BLOCK_FIRST_NAME_PROMPT = 9,
  BLOCK_FIRST_NAME_HELP = 10,
  BLOCK_NAME_MORE_PROMPT = 11,
  BLOCK_FAREWELL = 12,
  BLOCK_ZIP_PROMPT = 13,
  BLOCK_ZIP_HELP = 14,  // STATE_ZIP_MORE's help too
  BLOCK_ZIP_MORE_PROMPT = 15,
  BLOCK_FAILURE_TAIL = 17,
  BLOCK_NOT_A_COMMAND = 18,
  BLOCK_CANNOT_OPEN = 19,
  BLOCK_CALLSIGN_NOT_FOUND = 20,
  BLOCK_NEARBY_NAMES = 21,
  BLOCK_STATIONS_OF_LAST_NAME = 22,
  BLOCK_STATIONS_OF_FULL_NAME = 23,
  BLOCK_STAMP_DIFFERS = 24,
  BLOCK_NO_HOME_BBS = 25,
  BLOCK_SAMAPI_FAILED = 27,
  BLOCK_SPECIAL_GRANT_DATE = 28,
};

// The label lines of the station display by number.
enum LabelLine : std::int16_t {
  LABEL_ZIP_INFORMATION = 13,
  LABEL_EXPIRY_DATE = 14,
  LABEL_GRANT_DATE = 15,
  LABEL_BIRTH_DATE = 16,
  LABEL_HOME_BBS = 17,
};

// Chooses the message file for the user's language and opens it for the run; on
// failure prints "Cannot open %s" and ends the run with exit code 0.
void open_message_file();

// Fills name (80 bytes) with the message file name for the user's language; 1 when a
// line for that language was found, 0 when the default was taken.
int choose_message_file(char* name);

// Prints message block n; nothing when the file has no such block, or no file is open.
void print_message_block(std::int16_t n);

// Prints label line n and one blank, no newline; nothing when there is no such line.
void print_label_line(std::int16_t n);

// Writes text to standard output with its "$" placeholders replaced.
void expand_placeholders(const char* text);

}  // namespace server
