# Cross build for a Debian architecture on a Debian machine: the triplet's compilers from
# crossbuild-essential, the :ARCH libraries in their multiarch directories, and qemu-user
# to run what the build and the tests start. Pick the architecture with
# -DSUITE_CROSS_ARCH=arm64 or armhf (scripts/cross does).
set(SUITE_CROSS_ARCH "$ENV{SUITE_CROSS_ARCH}" CACHE STRING "Debian architecture to build for")
# try_compile projects read this file again and see only what is listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SUITE_CROSS_ARCH)

if(SUITE_CROSS_ARCH STREQUAL "arm64")
  set(triplet aarch64-linux-gnu)
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(qemu qemu-aarch64-static)
elseif(SUITE_CROSS_ARCH STREQUAL "armhf")
  set(triplet arm-linux-gnueabihf)
  set(CMAKE_SYSTEM_PROCESSOR arm)
  set(qemu qemu-arm-static)
else()
  message(FATAL_ERROR "SUITE_CROSS_ARCH must be arm64 or armhf, not '${SUITE_CROSS_ARCH}'")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
set(PKG_CONFIG_EXECUTABLE ${triplet}-pkg-config CACHE FILEPATH "pkg-config for the target")

# The target's libraries live in the host's own tree under their multiarch directory, so
# the root is the host's; only programs are looked for on the host side.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# gtest_discover_tests and ctest start the test programs through it; the programs those
# start run through binfmt_misc, which scripts/cross registers.
find_program(SUITE_CROSS_EMULATOR ${qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_CROSS_EMULATOR})
