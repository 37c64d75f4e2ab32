// The two ways the lookup server cleans a line read from a configuration file: the
// trimming of BREVIX.CFG values and the cut of BBS initialisation lines.
#pragma once

namespace common {

// Skips leading characters whose code as a signed byte is at most 20 (control
// characters, tab among them, and every byte from 128), copies up to the end, a
// newline, ";" or "#", then drops trailing blanks (spaces only). destination and
// source may be the same text.
void trim_config_line(char* destination, const char* source);

// Copies up to the end, a newline, ";" or "#"; nothing else is removed. destination
// and source may be the same text.
void cut_init_line(char* destination, const char* source);

}  // namespace common
