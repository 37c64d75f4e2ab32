// TAVOLD, the white-pages index builder: reads TROQ_WP.DAT in the directory given and
// writes TROQ_WP.NDX, the sorted callsign index that the lookup server searches.
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/help_request.h"
#include "platform/run_end.h"
#include "wpindex/index_list.h"
#include "wpindex/read_white_pages.h"
#include "wpindex/write_index.h"

namespace {

// Paths are built in 80-byte buffers: the directory, a 12-character file name and
// the terminator.
constexpr std::size_t MAX_DIRECTORY_LENGTH = 67;

constexpr const char* HELP =
    "usage: tavold WP_DIRECTORY\n"
    "  Reads the white pages TROQ_WP.DAT (194-byte records) in WP_DIRECTORY and writes\n"
    "  their callsign index TROQ_WP.NDX beside them, for the home BBS lookup of brevix.\n"
    "  Under the Linux BBS the PG entry and fbbsync run it when the white pages change.\n"
    "  See tavold(8).\n";

int run(int argc, char** argv) {
  platform::answer_help_request(argc, argv, HELP);
  if (argc < 2) {
    platform::console_write("Improper usage\n");
    platform::console_write("WP Directory must be supplied as an arguement\n");
    platform::console_write("Example: TAVOLD E:\\FBB\\SYSTEM\\WP\n");
    platform::end_run(0);
  }
  const std::string directory = argv[1];
  if (directory.size() > MAX_DIRECTORY_LENGTH) {
    platform::console_printf("WP Directory is longer than %d characters\n", static_cast<int>(MAX_DIRECTORY_LENGTH));
    platform::end_run(0);
  }

  platform::console_write("\n\nTROQ BREVIX WP Index program version 0.02\n");

  std::string path = directory + "\\TROQ_WP.DAT";
  std::unique_ptr<platform::DosFile> data_file = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!data_file) platform::end_run(0);
  platform::console_printf("\n\nReading  %s\n", path.c_str());

  wpindex::IndexList list;
  wpindex::ReadCounts counts;
  wpindex::read_white_pages(*data_file, list, counts);
  data_file.reset();
  list.sort_into_index_order();

  path = directory + "\\TROQ_WP.NDX";
  platform::console_printf("Writing  %s\n\n", path.c_str());
  wpindex::write_index(path, list);

  platform::console_printf("Total Records          = %8ld\n", static_cast<long>(counts.total_records));
  platform::console_printf("North American Records = %8ld\n", static_cast<long>(counts.kept_records));
  platform::end_run(1);
}

}  // namespace

// tavold's failures all end with exit code 0 and the earlier index in place.
int main(int argc, char** argv) { platform::run_main(argc, argv, run, "tavold", 0); }
