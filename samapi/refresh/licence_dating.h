// Dates a downloaded licence archive before anything is built from it: the newest last
// action date of its header rows, the date `samapi import` stamps a weekly with and
// `samapi update` orders dailies by. Only HD.dat is read.
#pragma once

#include <cstdint>
#include <string>

namespace samapi::refresh {

struct LicenceDating {
  std::int32_t newest_action = 0;  // YYYYMMDD; 0 when no row carries a date
};

bool date_licence_archive(const std::string& path, LicenceDating& dating, std::string& error);

}  // namespace samapi::refresh
