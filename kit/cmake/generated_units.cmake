# How the translator's output is compiled: one unit per part, each holding
# its own copy of the dispatcher and that part, with a loop per page that
# keeps running blocks while the program counter stays in the page, and a
# loop for the part that picks the page.
#
# The generated text is compiled unchanged. Each unit includes dispatch.cpp
# and one part_<k>.cpp inside a namespace of its own that has internal
# linkage, so that the compiler sees every call of the page functions. Each
# page's loop calls its page function (the only call of it left, so the
# compiler inlines it: [[gnu::flatten]]) with the stop position that matches
# no case, so the stop comparison that every case makes folds away, and a
# taken branch inside the page costs one jump through the page's case table
# instead of three returns and three calls. A branch to another page returns
# to the part's loop, which calls that page's loop. The page loops are kept
# apart from each other (noinline): a whole part's cases in one function
# cost GCC twice and Clang several times the compile time. The part's own
# function and the dispatcher's runBlock are not called; the part loop makes
# runBlock's checks itself, from the image's size that runBlock checks.
# Parts that the unit does not hold get definitions that raise, for the
# unused runBlock to refer to.
#
# run_block.cpp defines the program's dm::image::runBlock from these loops:
# the same contract as the generated one, except that one call runs blocks
# until the program counter leaves the part, reaches stopBefore, or a handler
# halts the program; a stopBefore inside the image, where the generated code
# would stop between two instructions of a block, raises std::logic_error.
#
# Included: dm_write_generated_units(<folder> <out folder> <list variable>)
# writes the units for the translation in <folder> and sets the variable to
# their paths. As a script, it writes them, one file that includes them all,
# for builds that do not know the number of parts when they configure, and
# pch.hxx, the units' headers for a precompiled header:
#   cmake -DGENERATED=<folder> -DOUT=<out folder> -P generated_units.cmake

# The translator's sizes: a part holds 8192 positions (16384 bytes), in 64
# pages of 128 positions (256 bytes); part k holds pages 64 k to 64 k + 63,
# each one up to the image's end.
set(DM_PART_BYTES 16384)
set(DM_PAGE_BYTES 256)
set(DM_PART_PAGES 64)

# The headers that every unit includes, the runtime's relative to the kit
# folder; builds precompile them (generated.cmake, build-recompiled.sh).
set(DM_GENERATED_UNIT_HEADERS sh4/image.hpp sh4/mac.hpp sh4/fpu_ops.hpp sh4/part_loop.hpp <stdexcept>)

# Sets the variable named result to the units' #include lines.
function(dm_generated_unit_includes result)
  set(lines "")
  foreach(header IN LISTS DM_GENERATED_UNIT_HEADERS)
    if(header MATCHES "^<")
      string(APPEND lines "#include ${header}\n")
    else()
      string(APPEND lines "#include \"${header}\"\n")
    endif()
  endforeach()
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

function(dm_write_generated_units folder out result)
  file(GLOB part_files "${folder}/part_*.cpp")
  if(NOT EXISTS "${folder}/dispatch.cpp" OR NOT part_files)
    message(FATAL_ERROR "no generated sources (dispatch.cpp, part_<k>.cpp) in ${folder}")
  endif()
  list(LENGTH part_files count)
  math(EXPR last "${count} - 1")
  # The image's size, from the check that the generated runBlock makes.
  file(STRINGS "${folder}/dispatch.cpp" size_check REGEX "offset >= 0x[0-9a-fA-F]+u")
  if(NOT size_check MATCHES "offset >= (0x[0-9a-fA-F]+)u")
    message(FATAL_ERROR "${folder}/dispatch.cpp: no image size check in runBlock")
  endif()
  math(EXPR image_bytes "${CMAKE_MATCH_1}")
  file(MAKE_DIRECTORY "${out}")
  dm_generated_unit_includes(headers)
  set(units "")
  foreach(k RANGE ${last})
    if(NOT EXISTS "${folder}/part_${k}.cpp")
      message(FATAL_ERROR "${folder} holds ${count} part files but no part_${k}.cpp")
    endif()
    set(others "")
    foreach(j RANGE ${last})
      if(NOT j EQUAL k)
        string(APPEND others "void part_${j}(Sh4State& s, Sh4Bus&, unsigned, std::uint32_t, std::uint32_t) { zr::sh4::partNotInUnit(s.pc); }\n")
      endif()
    endforeach()
    math(EXPR first_byte "${k} * ${DM_PART_BYTES}")
    math(EXPR part_bytes "${image_bytes} - ${first_byte}")
    if(part_bytes GREATER DM_PART_BYTES)
      set(part_bytes ${DM_PART_BYTES})
    endif()
    # One loop per page of the part that holds image bytes.
    math(EXPR first_page "${k} * ${DM_PART_PAGES}")
    math(EXPR last_page "${first_page} + (${part_bytes} + ${DM_PAGE_BYTES} - 1) / ${DM_PAGE_BYTES} - 1")
    set(page_loops "")
    set(page_list "")
    foreach(page RANGE ${first_page} ${last_page})
      math(EXPR page_bytes "${image_bytes} - ${page} * ${DM_PAGE_BYTES}")
      if(page_bytes GREATER DM_PAGE_BYTES)
        set(page_bytes ${DM_PAGE_BYTES})
      endif()
      string(APPEND page_loops "ZR_SH4_PAGE_LOOP(${page}, ${page_bytes}u, part_${k}_unit::dm::image::page_${page})\n")
      string(APPEND page_list ",\n  zr_sh4_page_loop_${page}")
    endforeach()
    set(text "// Part ${k} of ${folder}: see generated_units.cmake.\n${headers}")
    string(APPEND text "namespace {\nnamespace part_${k}_unit {\n"
      "#include \"${folder}/dispatch.cpp\"\n#include \"${folder}/part_${k}.cpp\"\n"
      "namespace dm::image {\n${others}}\n}\n}\n"
      "${page_loops}"
      "ZR_SH4_PART_LOOP(${k}, ${first_byte}u, ${part_bytes}u${page_list})\n")
    _dm_write_if_changed("${out}/part_${k}_loop.cpp" text)
    list(APPEND units "${out}/part_${k}_loop.cpp")
  endforeach()
  set(declarations "")
  set(table "")
  foreach(k RANGE ${last})
    string(APPEND declarations "ZR_SH4_DECLARE_PART_LOOP(${k})\n")
    string(APPEND table "    zr_sh4_part_loop_${k},\n")
  endforeach()
  set(text "// dm::image::runBlock of ${folder}, built on the part loops: see generated_units.cmake.\n${headers}")
  string(APPEND text "${declarations}"
    "namespace {\nconstexpr zr::sh4::PartLoop kPartLoops[] = {\n${table}};\n}\n"
    "namespace dm::image {\n"
    "bool runBlock(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, std::uint32_t base, std::uint32_t stopBefore) {\n"
    "    return zr::sh4::runPartLoops(kPartLoops, s, bus, base, stopBefore);\n}\n}\n")
  _dm_write_if_changed("${out}/run_block.cpp" text)
  list(APPEND units "${out}/run_block.cpp")
  set(${result} "${units}" PARENT_SCOPE)
endfunction()

# Writes the text held by the variable named text_var to a file, leaving the
# file (and its time stamp) alone when it already holds that text, so that a
# new configuration does not rebuild every part. (The text goes by variable:
# C++ is full of semicolons, which CMake would split as list separators.)
function(_dm_write_if_changed path text_var)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL "${${text_var}}")
      return()
    endif()
  endif()
  file(WRITE "${path}" "${${text_var}}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT GENERATED OR NOT OUT)
    message(FATAL_ERROR "usage: cmake -DGENERATED=<folder> -DOUT=<out folder> -P generated_units.cmake")
  endif()
  dm_write_generated_units("${GENERATED}" "${OUT}" units)
  set(text "// Every unit of one translation, as one source file.\n")
  foreach(unit IN LISTS units)
    string(APPEND text "#include \"${unit}\"\n")
  endforeach()
  # Always rewritten: the parts it includes are new whenever this runs.
  file(WRITE "${OUT}/all_units.cpp" "${text}")
  dm_generated_unit_includes(headers)
  _dm_write_if_changed("${OUT}/pch.hxx" headers)
endif()
