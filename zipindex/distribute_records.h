// Pass 1 of the zip index builder: every callbook record fetched through SAMAPI in
// record-number order and its (zip value, record number) pair filed into the buckets,
// which end up in the 100 bucket files.
#pragma once

#include "zipindex/zip_bucket.h"

namespace zipindex {

// Prints the progress as "%2d %% Complete\r" lines. A SAMAPI_GET_RECORD status above 1
// ends the run with "\n\nBig error!! Goodnight Irene.\n\n" and exit code 1.
void distribute_records(ZipBucketBlock& block);

}  // namespace zipindex
