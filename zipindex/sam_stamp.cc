// Reading and showing the version stamp of samdb1.dat for the zip index builder.
#include "zipindex/sam_stamp.h"

#include <memory>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"

namespace zipindex {

VersionStamp read_version_stamp(const std::string& sam_directory) {
  // The DOS program would have run past its 80-byte path buffer here.
  if (sam_directory.size() > SAM_DIRECTORY_MAX_LENGTH) {
    platform::console_printf("\n\nSAM path is longer than %zu characters.\n\n", SAM_DIRECTORY_MAX_LENGTH);
    platform::end_run(1);
  }
  const std::string path = sam_directory + "\\samdb1.dat";
  std::unique_ptr<platform::DosFile> file = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!file) {
    platform::console_printf("Error opening SAM data file %s for validation.\n", path.c_str());
    platform::end_run(0);
  }
  VersionStamp stamp;
  file->read_line(stamp.text, sizeof stamp.text);
  file->close();
  platform::console_printf("\nVersion date is %s\n\n", stamp.text);
  return stamp;
}

}  // namespace zipindex
