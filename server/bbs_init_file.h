// The BBS initialisation file (INIT.SRV style): the lookup server takes its counted
// lines 4 (the BBS's QTH), 5 (the system directory), 11 and 12 (sysop name and call).
#pragma once

#include <string>

namespace server {

// The four lines the server takes, each already cut by cut_init_line.
struct BbsInitLines {
  std::string text_c;            // counted line 4
  std::string system_directory;  // counted line 5
  std::string text_V;            // counted line 11
  std::string text_O;            // counted line 12
};

// Reads the file in pieces of at most 254 characters; a piece beginning with "#" is
// not counted. Returns 0 when the file cannot be opened. Lines the file lacks stay empty.
int scan_bbs_init_file(const char* path, BbsInitLines& lines);

// Fills bbs_text_c, bbs_system_directory, bbs_text_V and bbs_text_O from lines that
// scan_bbs_init_file read from the file named by bbs_init_path; scanned is what it
// returned. A file that could not be opened, or whose system directory does not fit its
// field, is reported (path, blocks 19 and 17) and ends the run with 0.
void store_bbs_init_lines(int scanned, const BbsInitLines& lines);

}  // namespace server
