// The tables are assembled into the program as they are in the tree (PLACE_TABLE_DIR is
// data/places/), so an import needs no file of its own at run time and a release always
// carries the tables of the program that built it. The section lines let one file hold
// them all.
#include "samapi/places/place_file.h"

#include "platform/dos_file.h"
#include "samapi/places/place_tables.h"

asm(".section .rodata\n"
    ".balign 16\n"
    ".globl samapi_place_text_start\n"
    "samapi_place_text_start:\n"
    ".ascii \"@ regions\\n\"\n"
    ".incbin \"" PLACE_TABLE_DIR
    "/regions.txt\"\n"
    ".ascii \"@ us-zip-centres\\n\"\n"
    ".incbin \"" PLACE_TABLE_DIR
    "/us-zip-centres.txt\"\n"
    ".ascii \"@ us-counties\\n\"\n"
    ".incbin \"" PLACE_TABLE_DIR
    "/us-counties.txt\"\n"
    ".ascii \"@ canada-places\\n\"\n"
    ".incbin \"" PLACE_TABLE_DIR
    "/canada-places.txt\"\n"
    ".globl samapi_place_text_end\n"
    "samapi_place_text_end:\n"
    ".previous\n");

extern "C" const char samapi_place_text_start[];
extern "C" const char samapi_place_text_end[];

namespace samapi::places {

std::string_view built_in_place_text() {
  return std::string_view(samapi_place_text_start,
                          static_cast<std::size_t>(samapi_place_text_end - samapi_place_text_start));
}

bool write_place_file(const std::string& release_directory, std::string& error) {
  const std::string path = release_directory + "/" + PLACE_FILE_NAME;
  if (platform::write_file_atomically(path, built_in_place_text())) return true;
  error = "cannot write " + path;
  return false;
}

}  // namespace samapi::places
