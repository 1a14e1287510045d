# Cross-compiles for 64-bit ARM Linux with Debian's cross compiler (package
# g++-aarch64-linux-gnu), and runs what it builds under qemu-user (package
# qemu-user): CTest runs each test program through CMAKE_CROSSCOMPILING_EMULATOR,
# with the target's C and C++ libraries from the cross compiler's tree.
# The tests' GoogleTest is compiled from Debian's sources (package
# googletest, /usr/src/googletest), since libgtest-dev holds the host's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(cross_prefix aarch64-linux-gnu)
find_program(cross_cxx NAMES ${cross_prefix}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${cross_cxx})
# GoogleTest's project enables C as well, though it compiles no C.
find_program(cross_cc NAMES ${cross_prefix}-gcc)
if(cross_cc)
  set(CMAKE_C_COMPILER ${cross_cc})
endif()

find_program(cross_emulator NAMES qemu-aarch64 qemu-aarch64-static)
if(cross_emulator)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_emulator} -L /usr/${cross_prefix})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${cross_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
