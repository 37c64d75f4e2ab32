// BREVIX, the callbook lookup server that the BBS runs once for every line a user
// types inside the service.
#include "server/brevix_run.h"

int main(int argc, char** argv) { server::brevix_run(argc, argv); }
