# The translated code's compiles with the portable compiler, Zig: each one
# runs Zig's own Clang straight (zig_cc1_launcher.cmake), and a library's
# units read a precompiled header of the runtime headers, built by the same
# Clang with the library's own options. Through "zig c++" a part's unit took
# 7.1 s and its stop unit 3.6 s; this way 4.5 and 1.5 s. The kit's own
# sources run Zig's Clang straight as well, which saves them a little.
#
# dm_zig_compiler(<result variable>)
#   ON when the C++ compiler is Zig's "zig c++"; usable as soon as the
#   toolchain file is read (zig_first_links.cmake).
# dm_zig_front_end(<result variable>)
#   ON when the C++ compiler is Zig's "zig c++" and the script can run its
#   Clang: no ';' in the compiler's, the kit's or the build folder's path,
#   which CMake's lists would split.
# dm_zig_launch_all()
#   (a macro) puts the launcher in front of every C and C++ compile of the
#   targets that the calling folder and those below it define from then on,
#   after any launcher the build already has.
# dm_zig_translated_library(<library>)
#   puts the launcher in front of the library's compiles, after any launcher
#   the build already has, and gives its units a precompiled header of the
#   headers they all include (generated_units.cmake), built with the
#   library's options.
include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/generated_units.cmake")

set(DM_ZIG_CC1_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/zig_cc1_launcher.cmake")

function(dm_zig_compiler result)
  get_filename_component(program "${CMAKE_CXX_COMPILER}" NAME_WE)
  if(program STREQUAL "zig" AND CMAKE_CXX_COMPILER_ARG1 MATCHES "^ *c\\+\\+( |$)")
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

function(dm_zig_front_end result)
  dm_zig_compiler(zig)
  if(zig)
    foreach(path IN ITEMS "${CMAKE_CXX_COMPILER}" "${CMAKE_BINARY_DIR}" "${DM_ZIG_CC1_LAUNCHER}")
      string(FIND "${path}" ";" semicolon)
      if(NOT semicolon EQUAL -1)
        set(zig OFF)
      endif()
    endforeach()
  endif()
  set(${result} ${zig} PARENT_SCOPE)
endfunction()

# The launcher the build had before dm_zig_launch_all.
function(dm_zig_outer_launcher result)
  if(DEFINED DM_ZIG_OUTER_LAUNCHER)
    set(${result} "${DM_ZIG_OUTER_LAUNCHER}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_CXX_COMPILER_LAUNCHER}" PARENT_SCOPE)
  endif()
endfunction()

macro(dm_zig_launch_all)
  dm_zig_outer_launcher(DM_ZIG_OUTER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${DM_ZIG_OUTER_LAUNCHER} "${CMAKE_COMMAND}" -P "${DM_ZIG_CC1_LAUNCHER}" --)
  get_filename_component(dm_zig_c_program "${CMAKE_C_COMPILER}" NAME_WE)
  if(dm_zig_c_program STREQUAL "zig")
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endmacro()

function(dm_zig_translated_library library)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${library}_zig_pch")
  dm_generated_unit_includes(text)
  file(CONFIGURE OUTPUT "${folder}/headers.cpp" CONTENT "${text}" @ONLY)
  dm_zig_outer_launcher(outer)
  set(launcher ${outer} "${CMAKE_COMMAND}")

  # The header, compiled as an object library of one source whose object is
  # the precompiled header: so it gets exactly the library's compile command.
  set(pch_library ${library}_zig_pch)
  add_library(${pch_library} OBJECT "${folder}/headers.cpp")
  get_target_property(options ${library} COMPILE_OPTIONS)
  target_compile_options(${pch_library} PRIVATE ${options})
  target_link_libraries(${pch_library} PRIVATE zr_sh4_runtime)
  set_target_properties(${pch_library} PROPERTIES
    CXX_COMPILER_LAUNCHER "${launcher};-DDM_EMIT_PCH=ON;-P;${DM_ZIG_CC1_LAUNCHER};--")

  # A copy at a path of the kit's choosing, which the units depend on.
  set(pch "${folder}/headers.pch")
  add_custom_command(OUTPUT "${pch}"
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_OBJECTS:${pch_library}>" "${pch}"
    DEPENDS "$<TARGET_OBJECTS:${pch_library}>" VERBATIM)
  target_sources(${library} PRIVATE "${pch}")
  get_target_property(sources ${library} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set_source_files_properties(${sources} TARGET_DIRECTORY ${library} PROPERTIES OBJECT_DEPENDS "${pch}")
  set_target_properties(${library} PROPERTIES
    CXX_COMPILER_LAUNCHER "${launcher};-DDM_INCLUDE_PCH=${pch};-P;${DM_ZIG_CC1_LAUNCHER};--")
endfunction()
