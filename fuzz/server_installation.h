// A minimal lookup-server installation in the fuzz scratch directory: the ServerConfig
// of a run pointed at scratch files, and a message file with the catalogue's shape, so
// that a reader under test can print its reports.
#pragma once

#include <string>

namespace fuzz {

// Resets ServerConfig to a run whose directories all are the scratch directory: the
// SAM data and zip index there, the white pages in <scratch>/wp, the state file prefix
// <scratch>/. Writes BREVIX.CFG naming message_file_name (a scratch file name) and opens
// that message file, writing a small catalogue first when write_catalogue is set.
void set_up_server_run(const std::string& message_file_name = "MSG.TXT", bool write_catalogue = true);

// Writes samdb1.dat with the installation's version stamp.
void write_sam_stamp();

// The stamp that write_sam_stamp writes, line end included.
const char* installation_stamp();

}  // namespace fuzz
