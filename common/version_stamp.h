// The version stamp of a SAM release: the first line of samdb1.dat, copied to the head
// of every file built from the release (the date files, the zip index) so that a reader
// can refuse a file of another release.
//
// A stamp line is read in binary mode through a 20-byte line buffer: at most 19 bytes,
// up to and including a line feed, its line end kept. The stamps this suite writes are
// 1 to 17 printable characters and CR LF, so they always fit whole.
//
// Stamp header of the date files and the zip index:
//   OFFSET  SIZE  CONTENT
//        0   144  the stamp line (at most 19 bytes, no terminator), then zero bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace common {

constexpr std::size_t VERSION_STAMP_BUFFER = 20;
constexpr std::size_t STAMP_LINE_LIMIT = VERSION_STAMP_BUFFER - 1;
constexpr std::size_t STAMP_TEXT_LIMIT = STAMP_LINE_LIMIT - 2;
constexpr std::size_t STAMP_HEADER_SIZE = 144;

// The line a stamp text is written as: the text and CR LF.
std::string stamp_line(const std::string& text);

// Fills a stamp header: the line's first 19 bytes at most, then zeros.
void encode_stamp_header(std::string_view stamp_line, std::uint8_t* header);

// The first line of an open file read as a stamp, into line (size bytes, at most
// VERSION_STAMP_BUFFER). An empty file gives the empty text.
void read_stamp_line_from(platform::DosFile& file, char* line, std::size_t size);

// The stamp line of the file at path (empty for an empty file), or nullopt when the
// file cannot be opened.
std::optional<std::string> read_stamp_line(const std::string& path);

// A stamp without its CR LF or LF, as shown to people and stored in the database.
std::string without_line_end(std::string stamp);

}  // namespace common
