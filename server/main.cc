// BREVIX, the callbook lookup server that the BBS runs once for every line a user
// types inside the service.
#include "server/brevix_process.h"

int main(int argc, char** argv) { server::run_brevix_process(argc, argv); }
