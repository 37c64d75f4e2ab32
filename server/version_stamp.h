// The version stamp of the SAM release: the first line of samdb1.dat, read at most once
// per run. The date files and the zip index are used only when they carry the same line.
#pragma once

#include <cstddef>

#include "platform/dos_file.h"

namespace server {

// A first line read the way a stamp is read: at most 19 bytes, up to and including a
// line feed. An empty file gives the empty text.
void read_stamp_line(platform::DosFile& file, char* line, std::size_t size);

// 1 when line equals the stamp of samdb1.dat. When the stamp is not yet known and
// samdb1.dat cannot be opened, the run ends with the cannot-open report.
int check_version_stamp(const char* line);

}  // namespace server
