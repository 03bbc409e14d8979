# Zig builds its C++ libraries (libc++, libc++abi, libunwind) the first time
# it links a C++ program, once for programs linked without optimisation and
# once for optimised ones: each build took 55 s on two cores. CMake's first
# links, while it identifies the compiler and checks it, carry no -O; the
# game's link carries the Release level. So a player's first build paid for
# both, one in the configuration and one at the end.
#
# The kit's project reads this file in its first project() call, once the
# toolchain file is read and before any language is enabled
# (CMAKE_PROJECT_TOP_LEVEL_INCLUDES, CMake 3.24 and later; older versions
# skip it). With Zig's "zig c++" as the compiler, CMake's first links get
# -O2 as well (through CMAKE_<LANG>_FLAGS_INIT, which the identification
# also reads), and Zig builds only the optimised libraries, which the game
# uses. Every compile gets -O2 before the kit's own level, which follows it
# and so wins.
#
# And -fno-lto: the identification compiles and links in one command, and
# Zig builds the libraries of an optimised command that compiles a source
# for link-time optimisation; the later links, of objects only, take them
# without it, so they built them a second time (45 s in the configuration).
# The kit's compiles run Zig's Clang straight, which does no link-time
# optimisation anyway.
#
# A build folder configured before, or flags given by the user (the cache
# or CXXFLAGS and CFLAGS), are left as they are.
include("${CMAKE_CURRENT_LIST_DIR}/zig_front_end.cmake")
dm_zig_compiler(dm_zig)
if(dm_zig)
  if(NOT DEFINED CACHE{CMAKE_CXX_FLAGS} AND NOT DEFINED ENV{CXXFLAGS})
    set(CMAKE_CXX_FLAGS_INIT "-O2 -fno-lto")
  endif()
  if(NOT DEFINED CACHE{CMAKE_C_FLAGS} AND NOT DEFINED ENV{CFLAGS})
    set(CMAKE_C_FLAGS_INIT "-O2 -fno-lto")
  endif()
endif()
unset(dm_zig)
