// The message catalogue: every text the server shows the user, but for a few fixed
// lines, comes by number from the message file of the user's language. The file stays
// open for the run; it is read once, at the first request, and indexed.
#pragma once

#include <cstdint>

namespace server {

// Block numbers of the catalogue.
constexpr std::int16_t BLOCK_GREETING = 2;
constexpr std::int16_t BLOCK_FAILURE_TAIL = 17;
constexpr std::int16_t BLOCK_NOT_A_COMMAND = 18;
constexpr std::int16_t BLOCK_CANNOT_OPEN = 19;
constexpr std::int16_t BLOCK_CALLSIGN_NOT_FOUND = 20;
constexpr std::int16_t BLOCK_NEARBY_NAMES = 21;
constexpr std::int16_t BLOCK_STATIONS_OF_LAST_NAME = 22;
constexpr std::int16_t BLOCK_STATIONS_OF_FULL_NAME = 23;
constexpr std::int16_t BLOCK_STAMP_DIFFERS = 24;
constexpr std::int16_t BLOCK_NO_HOME_BBS = 25;
constexpr std::int16_t BLOCK_SAMAPI_FAILED = 27;
constexpr std::int16_t BLOCK_SPECIAL_GRANT_DATE = 28;

// Label lines.
constexpr std::int16_t LABEL_ZIP_INFORMATION = 13;
constexpr std::int16_t LABEL_EXPIRY_DATE = 14;
constexpr std::int16_t LABEL_GRANT_DATE = 15;
constexpr std::int16_t LABEL_BIRTH_DATE = 16;
constexpr std::int16_t LABEL_HOME_BBS = 17;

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
