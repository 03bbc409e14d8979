# The translator's output as part of a target. Every build of translated code
# goes through dm_add_translated_code: the game, and every test program that
# runs translated code, so that what the tests run is what players run.
include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/generated_units.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/precompiled_headers.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/zig_front_end.cmake")

# The kit's folder (the include root of the runtime's headers).
get_filename_component(DM_KIT_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The level at which players' builds compile the translated code.
set(DM_TRANSLATED_CODE_LEVEL 2)

# dm_add_translated_code(<target> <folder> [LEVEL <0|1|2>] [TRANSLATED_IN_BUILD])
# Adds the translation in <folder> (dm-recomp's output: dispatch.cpp,
# part_<k>.cpp, coverage.txt) to <target>, which must link zr_sh4_runtime:
# dispatch.cpp as written, and one unit per part (generated_units.cmake).
#
# LEVEL is the optimisation level of the translated code, by default the
# players' (DM_TRANSLATED_CODE_LEVEL); tests that check behaviour, not speed,
# take 0, which compiles several times faster. With GCC, level 2 is -O1
# with type-based alias analysis (see below).
#
# Without TRANSLATED_IN_BUILD the translation is there when the project is
# configured: the units are written then, into the build folder, and are
# compiled in parallel with a precompiled header of the runtime, and a new
# translation (other part files) configures again. With it, the translation
# is written while the project builds, by a custom command of the calling
# folder whose OUTPUT is <folder>/dispatch.cpp; the number of parts is not
# known yet, so the units are written after it, and compiled as one file.
#
# The text is machine-written (its cases fall through, many locals go
# unused), so warnings are off for these files only.
function(dm_add_translated_code target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TRANSLATED_IN_BUILD" "LEVEL" "")
  if(NOT DEFINED arg_LEVEL)
    set(arg_LEVEL ${DM_TRANSLATED_CODE_LEVEL})
  endif()
  if(NOT arg_LEVEL MATCHES "^[012]$")
    message(FATAL_ERROR "dm_add_translated_code: LEVEL is 0, 1 or 2, not '${arg_LEVEL}'")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_units")
  set(units_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/generated_units.cmake")
  if(arg_TRANSLATED_IN_BUILD)
    dm_stop_unit_files("${out}" stops)
    add_custom_command(OUTPUT "${out}/all_units.cpp" ${stops}
      COMMAND ${CMAKE_COMMAND} -DGENERATED=${folder} -DOUT=${out} -P ${units_script}
      DEPENDS "${folder}/dispatch.cpp" ${units_script}
      COMMENT "Writing the units of the translation in ${folder}"
      VERBATIM)
    set(units "${out}/all_units.cpp")
  else()
    file(GLOB parts CONFIGURE_DEPENDS "${folder}/part_*.cpp")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${folder}/coverage.txt")
    dm_write_generated_units("${folder}" "${out}" units stops)
  endif()
  # The translated code is a library of its own: its options differ from the
  # target's, and a precompiled header must be built with the options of the
  # units that use it. The stop units, compiled without optimisation
  # (generated_units.cmake), are a second library, with a precompiled header
  # of their own options.
  set(library ${target}_translated)
  set(stops_library ${target}_translated_stops)
  add_library(${library} OBJECT "${folder}/dispatch.cpp" ${units})
  add_library(${stops_library} OBJECT ${stops})
  if(MSVC)
    if(arg_LEVEL STREQUAL "0")
      set(level /Od)
    else()
      set(level /O2)
    endif()
    set(common /w /bigobj)
    set(stops_level /Od)
  else()
    # The level also in builds whose own level is -O3: on machine-written
    # code the further passes cost compile time and win no run time.
    set(level -O${arg_LEVEL})
    # -w only hides the warnings: GCC still runs the analysis behind
    # -Wuninitialized (turned on by the kit's -Wall), which in the word
    # files' functions of thousands of cases took 50 s for one file at -O0
    # instead of 3.
    set(common -w -Wno-uninitialized)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC's level 2 is -O1 with type-based alias analysis, which -O1
      # leaves out: the register file and RAM have types of their own, so
      # that the registers stay in host registers across guest stores. The
      # rest of -O2 cost a third of a unit's compile time and won little
      # (bench/sh4, GCC 12: 3.7x, 2.5x and 2.0x qemu-sh4's speed against
      # 4.7x, 2.6x and 2.1x; plain -O1 gave 1.4x on the ordinary program).
      # Of that rest, partial redundancy elimination (-ftree-pre) is what
      # pays on loops: 7 % more compile time per unit, and 1.47x to 1.61x
      # on the ordinary program, 2.2x to 2.6x on the loops (another
      # machine, where -O1 -fstrict-aliasing alone fell short of 1.5x).
      if(arg_LEVEL STREQUAL "2")
        set(level -O1 -fstrict-aliasing -ftree-pre)
      endif()
      # GCC's straight-line vectoriser joins the stores of neighbouring
      # SH-4 registers into one vector store, which the next load of one of
      # them then waits on: in the fast form's long runs of code that made
      # a sorting loop half as slow again.
      list(APPEND level -fno-tree-slp-vectorize)
    endif()
    # Zig's driver turns every -O from -O1 up into its own release mode,
    # which runs its Clang at -O2, so with Zig level 2 is Clang's -O2. Its
    # Clang's own -O1 (through -Xclang) took a seventh off a unit's compile
    # time, but the loops program fell from 2.55x to 1.95x qemu-sh4's speed
    # (bench/README.md).
    # Zig turns the stack protector on at -O0 but links its library only
    # into builds that ask for it.
    set(stops_level -O0 -fno-stack-protector)
    # Zig's -O0 also turns on its own traps for undefined behaviour, which
    # triple a stop unit's compile time and double its memory; a build
    # that asks for sanitizers itself keeps them.
    get_directory_property(directory_options COMPILE_OPTIONS)
    if(NOT "${directory_options} ${CMAKE_CXX_FLAGS}" MATCHES "-fsanitize=")
      list(APPEND stops_level -fno-sanitize=all)
    endif()
  endif()
  target_compile_options(${library} PRIVATE ${common} ${level})
  target_compile_options(${stops_library} PRIVATE ${common} ${stops_level})
  # Every unit includes the same runtime headers, which cost about a second
  # of each unit's compile time; built once, they cost a tenth of that, on
  # compilers that can build them once (see precompiled_headers.cmake).
  # Zig's driver builds none; the kit then runs Zig's Clang itself
  # (zig_front_end.cmake).
  dm_precompiled_headers_supported(precompile)
  dm_zig_front_end(zig)
  dm_generated_unit_header_files("${DM_KIT_DIR}" headers)
  foreach(lib IN ITEMS ${library} ${stops_library})
    target_link_libraries(${lib} PRIVATE zr_sh4_runtime)
    if(precompile AND NOT arg_TRANSLATED_IN_BUILD)
      target_precompile_headers(${lib} PRIVATE ${headers})
    elseif(zig AND NOT arg_TRANSLATED_IN_BUILD)
      dm_zig_translated_library(${lib})
    endif()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
endfunction()
