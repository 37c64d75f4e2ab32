// Fuzz target: the readers of the BBS-side files over hostile pieces of one input: the
// BBS's fbb.conf and the INIT.SRV made from it, its inf.sys and wp/wp.sys in either
// record layout, and the PG entry's settings file. The INIT.SRV is read back as the
// lookup server reads it: whatever the BBS's values, the system directory must stay on
// its counted line, or brevix would take another value for a directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "server/bbs_init_file.h"
#include "tools/fbbsync/fbb_conf.h"
#include "tools/fbbsync/init_srv.h"
#include "tools/fbbsync/record_layouts.h"
#include "tools/pg-entry/pg_settings.h"

namespace {

constexpr const char* SYSTEM_DIRECTORY = "/srv/bbs/";

void convert(const std::string& bytes, std::size_t linux_size, std::size_t dos_size,
             std::string (*conversion)(const std::string&)) {
  if (fbbsync::detect_layout(bytes, linux_size, dos_size) != fbbsync::Layout::linux_64bit) return;
  if (conversion(bytes).size() != bytes.size() / linux_size * dos_size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::InputPieces input = fuzz::split_input(data, size);

  fuzz::write_scratch_file("fbb.conf", input.pieces[0]);
  fbbsync::FbbSettings settings;
  fbbsync::read_fbb_settings(fuzz::scratch_path("fbb.conf"), settings);
  std::vector<std::string> notes;
  fuzz::write_scratch_file(
      "INIT.SRV", fbbsync::make_init_srv(settings, SYSTEM_DIRECTORY, fbbsync::FBBSYNC_INIT_SRV_HEADING, notes));
  server::BbsInitLines lines;
  if (server::scan_bbs_init_file(fuzz::scratch_path("INIT.SRV").c_str(), lines) != 1 ||
      lines.system_directory != SYSTEM_DIRECTORY) {
    std::abort();
  }

  convert(input.pieces[1], fbbsync::LINUX_USER_RECORD_SIZE, fbbsync::DOS_USER_RECORD_SIZE,
          fbbsync::convert_user_records);
  convert(input.pieces[2], fbbsync::LINUX_WP_RECORD_SIZE, fbbsync::DOS_WP_RECORD_SIZE, fbbsync::convert_wp_records);

  fuzz::write_scratch_file("brevix.conf", input.pieces[3]);
  fuzz::run_guarded([] {
    pg_entry::PgSettings pg;
    pg_entry::read_pg_settings(fuzz::scratch_path("brevix.conf"), pg);
  });
  return 0;
}
