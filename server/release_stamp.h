// The check of a file's stamp line against the stamp of the SAM release (the first line
// of samdb1.dat, read at most once per run): the date files and the zip index are used
// only when they carry the same line.
#pragma once

namespace server {

// 1 when line equals the stamp of samdb1.dat. When the stamp is not yet known and
// samdb1.dat cannot be opened, the run ends with the cannot-open report.
int check_version_stamp(const char* line);

}  // namespace server
