// Writing of TROQ_WP.NDX by the white-pages index builder: the sorted nodes as 11-byte
// entries, through a temporary file of its own beside the index (TROQ_WP.NDX.new-XXXXXX)
// that replaces the index only when complete and on the disk.
#pragma once

#include <string>

#include "wpindex/index_list.h"

namespace wpindex {

// Writes every node of the sorted list to the index at index_path. A file that cannot
// be created ends the run with "Unable to open output file"; a failed write with
// "Unable to write output file"; both with exit code 0 and the earlier index in place.
void write_index(const std::string& index_path, const IndexList& list);

}  // namespace wpindex
