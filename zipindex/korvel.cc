// KORVEL, the zip index builder: run in the SAM data directory with that directory as
// its argument, it writes TROQZIP.DAT for the zip-code browse of the lookup server.
#include <memory>
#include <new>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/help_request.h"
#include "platform/memory_reserve.h"
#include "platform/pinned_directory.h"
#include "platform/run_end.h"
#include "samapi/multiplex/samapi_client.h"
#include "zipindex/distribute_records.h"
#include "zipindex/index_file.h"
#include "zipindex/sam_stamp.h"
#include "zipindex/zip_bucket.h"

namespace {

constexpr const char* PROGRAM_VERSION = "0.01";

void print_date_and_time(const char* prefix) {
  platform::console_printf("%sToday's date and time: %s\n", prefix,
                           platform::format_date_and_time(platform::local_time_now()).c_str());
}

constexpr const char* HELP =
    "usage: korvel SAM_DIRECTORY\n"
    "  Builds the zip index TROQZIP.DAT of the callbook loaded under $SAMAPI (153),\n"
    "  whose SAM data directory is SAM_DIRECTORY, into the current directory. Run it in\n"
    "  the SAM data directory after every new release:\n"
    "    cd /var/lib/brevix/sam && korvel /var/lib/brevix/sam\n"
    "  See korvel(8).\n";

constexpr const char* NOT_ENOUGH_MEMORY_TEXT = "\n\nNot enough memory\n\n";

int build(int argc, char** argv) {
  platform::answer_help_request(argc, argv, HELP);
  if (argc != 2) {
    platform::console_write("\n\nNeed to supply SAM path as arguement.\n\n");
    platform::end_run(1);
  }
  // The stamp and the records must come from one release even when a new one is
  // swapped in during the build; otherwise the index would carry one release's stamp
  // over another's record numbers, and the lookup server would accept it.
  platform::pin_directory(argv[1]);
  const zipindex::VersionStamp stamp = zipindex::read_version_stamp(argv[1]);

  std::unique_ptr<zipindex::ZipBucketBlock> block = zipindex::ZipBucketBlock::allocate();
  if (!block) {
    platform::console_write(NOT_ENOUGH_MEMORY_TEXT);
    platform::end_run(1);
  }
  if (!samapi::samapi_present()) {
    platform::console_write("\n\nSAMAPI not loaded\n\n");
    platform::end_run(0);
  }
  platform::console_write("\n");
  platform::console_printf("KORVEL.EXE Version %s Zip code index builder for the callbook service\n", PROGRAM_VERSION);
  platform::console_write("\n");

  platform::console_write("Starting first part\n");
  platform::console_write("Approximate time on a 386/40 is 80 minutes\n");
  print_date_and_time("");
  zipindex::remove_bucket_files();
  zipindex::distribute_records(*block);
  block.reset();

  platform::console_write("Starting second part\n");
  platform::console_write("Approximate time on a 386/40 is 15 minutes\n");
  print_date_and_time("\n");
  zipindex::build_index_file(stamp);

  print_date_and_time("\n");
  platform::end_run(0);
}

// An allocation that fails anywhere else ends the run as the bucket block's would, also
// where not even its exception can be made.
int run(int argc, char** argv) {
  platform::keep_memory_for_reports(NOT_ENOUGH_MEMORY_TEXT, 1);
  try {
    return build(argc, argv);
  } catch (const std::bad_alloc&) {
    platform::end_run_out_of_memory();
  }
}

}  // namespace

int main(int argc, char** argv) { platform::run_main(argc, argv, run, "korvel", 1); }
