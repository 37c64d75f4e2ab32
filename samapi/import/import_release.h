// The import of a release as one step of the pipeline: samapi import and samapi
// refresh both call it, so the refresh builds exactly what the command does.
#pragma once

#include <string>

namespace samapi::import {

struct ImportRequest {
  std::string uls;       // the ULS files: a directory or l_amat.zip
  std::string canada;    // the ISED list; empty for none
  std::string zip_info;  // a zip information CSV; empty for none
  std::string release;   // the stamp; empty for the one of the weekly's date
  std::string out;       // the SAM data directory replaced when the release is complete
  bool include_inactive = false;
};

// Builds the release and swaps it in for request.out, its report printed on standard
// output; false with the reason, request.out then as it was.
bool import_release(const ImportRequest& request, std::string& reason);

}  // namespace samapi::import
