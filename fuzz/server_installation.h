// A minimal lookup-server installation in the fuzz scratch directory: a small callbook
// registered for the multiplex call, the ServerConfig of a run pointed at scratch
// files, and a message file with the catalogue's shape, so that a reader under test
// can print its reports.
#pragma once

#include <string>

namespace fuzz {

// The SAM data directory of the installation, <scratch>/sam, and a file in it.
std::string sam_directory();
std::string sam_path(const std::string& name);

// Writes the fixture callbook into the SAM data directory once per process (which
// also writes samdb1.dat and the date files) and registers it under the default
// multiplex id through a registry file of the scratch directory.
void ensure_fixture_callbook();

// Number of stations in the fixture callbook; their record numbers are 0 to count - 1.
int fixture_station_count();

// Resets ServerConfig to a run whose directories are scratch ones: the SAM data in
// sam_directory(), the white pages in <scratch>/wp, the state file prefix <scratch>/.
// Writes BREVIX.CFG naming message_file_name (a scratch file name) and opens that
// message file, writing a small catalogue first when write_catalogue is set.
void set_up_server_run(const std::string& message_file_name = "MSG.TXT", bool write_catalogue = true);

// Writes samdb1.dat with the installation's version stamp (used where no callbook is
// needed).
void write_sam_stamp();

// The stamp of the installation, line end included.
const char* installation_stamp();

}  // namespace fuzz
