# How the translator's output is compiled: one unit per part, each holding
# its own copy of the dispatcher and that part, with a loop that keeps
# running blocks while the program counter stays in the part.
#
# The generated text is compiled unchanged. Each unit includes dispatch.cpp
# and one part_<k>.cpp inside a namespace of its own that has internal
# linkage, so that the compiler sees every call of runBlock, of the part
# function and of its page functions, and inlines them all into the part's
# loop ([[gnu::flatten]]). runBlock is called there with no stop address, so
# the stop comparison that every case makes folds away, and a taken branch
# inside the part costs one jump through the page's case table instead of
# three returns and three calls. Parts that the unit does not hold get
# definitions that raise (runBlock never reaches them: the loop runs only
# addresses of its own part).
#
# run_block.cpp defines the program's dm::image::runBlock from these loops:
# the same contract as the generated one, except that one call runs blocks
# until the program counter leaves the part, reaches stopBefore, or a handler
# halts the program; a stopBefore inside the image, where the generated code
# would stop between two instructions of a block, raises std::logic_error.
#
# Included: dm_write_generated_units(<folder> <out folder> <list variable>)
# writes the units for the translation in <folder> and sets the variable to
# their paths. As a script, it writes them and one file that includes them
# all, for builds that do not know the number of parts when they configure:
#   cmake -DGENERATED=<folder> -DOUT=<out folder> -P generated_units.cmake

# The translator's sizes: a part holds 8192 positions (16384 bytes).
set(DM_PART_BYTES 16384)

function(dm_write_generated_units folder out result)
  file(GLOB part_files "${folder}/part_*.cpp")
  if(NOT EXISTS "${folder}/dispatch.cpp" OR NOT part_files)
    message(FATAL_ERROR "no generated sources (dispatch.cpp, part_<k>.cpp) in ${folder}")
  endif()
  list(LENGTH part_files count)
  math(EXPR last "${count} - 1")
  file(MAKE_DIRECTORY "${out}")
  set(headers "#include \"sh4/image.hpp\"\n#include \"sh4/mac.hpp\"\n#include \"sh4/fpu_ops.hpp\"\n#include \"sh4/part_loop.hpp\"\n#include <stdexcept>\n")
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
    set(text "// Part ${k} of ${folder}: see generated_units.cmake.\n${headers}")
    string(APPEND text "namespace {\nnamespace part_${k}_unit {\n"
      "#include \"${folder}/dispatch.cpp\"\n#include \"${folder}/part_${k}.cpp\"\n"
      "namespace dm::image {\n${others}}\n}\n}\n"
      "ZR_SH4_PART_LOOP(${k}, ${first_byte}u, part_${k}_unit::dm::image::runBlock)\n")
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
endif()
