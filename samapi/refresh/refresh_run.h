// samapi refresh: keeps the live release current by itself. It brings the download
// cache up to date, builds a staged release beside the live one with the same import
// and update code as those commands, gives it its zip index with korvel, and swaps it
// in only when every gate passes; otherwise the live release stays as it was. The
// outcome is recorded beside the release for `samapi status`.
#pragma once

#include "samapi/refresh/refresh_settings.h"

namespace samapi::refresh {

// Runs one refresh under the settings taken; the exit code of samapi refresh.
int refresh_live_release(RefreshSettings settings, bool force, bool verbose);

}  // namespace samapi::refresh
