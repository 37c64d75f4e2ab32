// Reads a sysop's zip information file: "zip,text" lines, the zip five digits, the text
// (at most 31 characters shown) what the callbook answers for that zip code.
#pragma once

#include <map>
#include <string>

#include "samapi/import/import_report.h"

namespace samapi::import {

bool read_zip_information(const std::string& path, ImportReport& report, std::map<std::string, std::string>& texts,
                          std::string& error);

}  // namespace samapi::import
