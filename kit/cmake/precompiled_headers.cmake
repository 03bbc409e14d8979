# Whether the C++ compiler takes a precompiled header the way CMake builds
# one. MSVC (/Yc) and GCC and Clang (-x c++-header) do; Zig's "zig c++",
# the portable compiler, refuses every -x c++-header ("language 'h' is
# unsupported"), although it reports itself as Clang. So the kit does not go
# by the compiler's name: it asks the compiler once, with the options the
# toolchain file gives it, to compile a header of one line, and remembers the
# answer for that compiler.
#
# dm_precompiled_headers_supported(<result variable>)
include_guard(GLOBAL)

function(dm_precompiled_headers_supported result)
  if(MSVC)
    set(${result} ON PARENT_SCOPE)
    return()
  endif()
  set(compiler "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_ARG1}")
  if(DEFINED DM_PCH_PROBED_FOR AND DM_PCH_PROBED_FOR STREQUAL compiler)
    set(${result} ${DM_PCH_SUPPORTED} PARENT_SCOPE)
    return()
  endif()
  set(folder "${CMAKE_BINARY_DIR}/CMakeFiles/dm_pch_probe")
  file(MAKE_DIRECTORY "${folder}")
  file(WRITE "${folder}/probe.hpp" "inline int dm_pch_probe() { return 1; }\n")
  separate_arguments(arguments NATIVE_COMMAND "${CMAKE_CXX_COMPILER_ARG1}")
  execute_process(
    COMMAND "${CMAKE_CXX_COMPILER}" ${arguments} -x c++-header "${folder}/probe.hpp" -o "${folder}/probe.hpp.pch"
    RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(code EQUAL 0)
    set(supported ON)
  else()
    set(supported OFF)
    string(STRIP "${output}" output)
    message(STATUS "Duskmere kit: no precompiled headers (the compiler refuses -x c++-header: ${output})")
  endif()
  set(DM_PCH_PROBED_FOR "${compiler}" CACHE INTERNAL "The compiler whose precompiled-header support was probed")
  set(DM_PCH_SUPPORTED ${supported} CACHE INTERNAL "Whether that compiler builds precompiled headers")
  set(${result} ${supported} PARENT_SCOPE)
endfunction()
