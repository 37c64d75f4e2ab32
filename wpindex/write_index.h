// Writing of TROQ_WP.NDX by the white-pages index builder: the sorted nodes as 11-byte
// entries, through a temporary file that replaces the index only when complete.
#pragma once

#include <string>

#include "wpindex/index_list.h"

namespace wpindex {

// The temporary file beside the index while it is written.
constexpr const char* WHITE_PAGES_INDEX_TEMPORARY_NAME = "\\TROQ_WP.$$$";

// Writes every node of the sorted list to the index at index_path, by way of
// temporary_path. A file that cannot be created ends the run with "Unable to open
// output file"; a failed write with "Unable to write output file"; both with exit
// code 0 and the earlier index in place.
void write_index(const std::string& index_path, const std::string& temporary_path, const IndexList& list);

}  // namespace wpindex
