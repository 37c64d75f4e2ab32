// The subcommands of the samapi tool; each takes the arguments after its name and
// returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace samapi {

using Arguments = std::vector<std::string>;

int run_load(const Arguments& args);      // load [--id N] DIR
int run_unload(const Arguments& args);    // unload [--id N]
int run_status(const Arguments& args);    // status
int run_query(const Arguments& args);     // query CALL | --record N | --name LAST [FIRST] | --zip Z
int run_import(const Arguments& args);    // import --uls DIR|ZIP [--canada FILE] --release STAMP OUT
int run_update(const Arguments& args);    // update [--stage STAGE] DIR l_am_XXX.zip ...
int run_swap(const Arguments& args);      // swap STAGE OUT
int run_refresh(const Arguments& args);   // refresh [--settings FILE] [--force]
int run_generate(const Arguments& args);  // generate --records N --seed S OUT

}  // namespace samapi
