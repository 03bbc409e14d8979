# Clang building for 64-bit Windows against the MinGW-w64 headers and
# libraries of Debian's cross compiler: the nearest thing here to the
# portable compiler (Zig's Clang with MinGW-w64 inside). Used by the kit's
# build test.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET x86_64-w64-windows-gnu)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-windows-gnu)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_SYSROOT /usr/x86_64-w64-mingw32)
# The C++ library of GCC's posix-thread variant (std::thread, std::mutex);
# without -nostdinc++ Clang would fall back on the build machine's own
# headers in /usr/include.
set(dm_gcc /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
set(CMAKE_CXX_FLAGS_INIT
    "-Wno-unused-command-line-argument -nostdinc++ -isystem ${dm_gcc}/include/c++ -isystem ${dm_gcc}/include/c++/x86_64-w64-mingw32 -isystem ${dm_gcc}/include/c++/backward")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${dm_gcc}")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lpthread" CACHE STRING "winpthread, which GCC's C++ library uses")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
