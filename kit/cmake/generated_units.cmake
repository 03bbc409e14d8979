# How the translator's output is compiled. The generated dispatch.cpp is
# compiled as written: its runBlock is the one entry into the translated code,
# and it calls dm::image::part_<k> for the part that holds the program counter.
# Each part has a unit of its own that defines that function as the part's
# loop, with a loop per page that keeps running blocks while the program
# counter stays in the page.
#
# The generated text is compiled unchanged. The translator writes each part
# twice: part_<k>.cpp, the text that any runtime accepts, and
# fast/part_<k>.cpp, the same translation framed for speed (pages of 512
# bytes, gotos inside a page, no stop tests, and a case only at the
# positions where control can enter a page from elsewhere: the rest are
# reached by falling through, so the compiler sees long runs of code;
# fast/form.txt names its form), and with it fast/words.cpp and
# fast/words_<h>.cpp, the specified text of each SH-4 word of the image
# once, for a position whose offset is known only when it runs. A block
# from a position without a case (a destination that the translator could
# not see) runs through those words' texts, over the part's words, up to
# its next transfer.
# A part's unit takes the fast form when the translation has one of the form
# this kit knows, else the specified file; either way it includes the file
# inside a namespace of its own that has internal linkage, so that the
# compiler sees every call of the page functions. Each page's loop calls its
# page function (the only call of it left, so the compiler inlines it:
# [[gnu::flatten]]); the specified page gets the stop position that matches
# no case, so the stop comparison that every case makes folds away. A taken
# branch inside a specified page costs one jump through the page's case
# table instead of three returns and three calls; inside a fast page it is a
# plain jump. A branch to another page returns to the part's
# loop, which calls that page's loop; one out of the part returns to
# runBlock's caller. The page loops are kept apart from each other
# (noinline): a whole part's cases in one function cost GCC twice and Clang
# several times the compile time. When the stop position that runBlock was
# given lies inside the part, the part's loop runs the specified text with
# it instead, so that the run ends exactly there (see
# kit/sh4/part_loop.hpp), from the stop units, compiled without
# optimisation (a stop inside the image is for tests and tools; a second
# optimised copy would double the compile time). With the fast form those
# are the units of the words' texts, seventeen in all, whatever the size of
# the image; with the specified files alone they are a second unit per
# part, part_<k>_stops.cpp, which includes the specified part_<k>.cpp.
#
# What the units need to know of the image comes from the translator's
# files: the parts from the names part_<k>.cpp, the image's size from its
# report coverage.txt.
#
# Included: dm_write_generated_units(<folder> <out folder> <units> <stops>)
# writes the units for the translation in <folder> and sets the variables
# to the paths of the parts' units and of their stop units. As a script, it
# writes them, files that include them all (all_units.cpp, and
# all_stops_<i>.cpp: dm_stop_unit_files), for builds that translate while
# they build and so do not know the number of parts when they configure,
# and pch.hxx, the units' headers for a precompiled header:
#   cmake -DGENERATED=<folder> -DOUT=<out folder> -P generated_units.cmake
include_guard(GLOBAL)

# The translator's layout of the image: a part holds 16384 bytes (8192
# positions); part k starts at byte 16384 k, up to the image's end. The
# specified files cut a part into pages of 256 bytes (128 positions), the
# fast form into pages of 512 bytes; page n of a form starts at byte n times
# its page size. The translator's own output_writer.hpp writes by the same
# sizes; the translation tests of an image of three parts check that the two
# agree.
set(DM_PART_BYTES 16384)
set(DM_SPECIFIED_PAGE_BYTES 256)
set(DM_FAST_PAGE_BYTES 512)
# The fast form this kit builds: the translator writes its number into
# fast/form.txt, and a translation whose fast form has another number (or
# none) is built from its specified files.
set(DM_FAST_FORM 3)

# The files of a fast form that hold every SH-4 word's specified text:
# words_<h>.cpp for the words whose top four bits are h, and words.cpp, the
# loop over a part's words.
set(DM_FAST_WORD_FILES words.cpp)
foreach(high RANGE 15)
  list(APPEND DM_FAST_WORD_FILES words_${high}.cpp)
endforeach()

# The headers that every unit includes, the runtime's relative to the kit
# folder; builds precompile them (generated.cmake).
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

# Sets the variable named result to the units' headers as a precompiled
# header takes them: the runtime's as paths under kit_dir, the standard ones
# as written.
function(dm_generated_unit_header_files kit_dir result)
  set(files "")
  foreach(header IN LISTS DM_GENERATED_UNIT_HEADERS)
    if(header MATCHES "^<")
      list(APPEND files "${header}")
    else()
      list(APPEND files "${kit_dir}/${header}")
    endif()
  endforeach()
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

# Sets the variable named result to the image's size in bytes, from the
# translator's report in folder.
function(dm_translated_image_bytes folder result)
  set(report "${folder}/coverage.txt")
  if(NOT EXISTS "${report}")
    message(FATAL_ERROR "${folder}: no coverage.txt, the translator's report (is this dm-recomp's output?)")
  endif()
  file(STRINGS "${report}" words REGEX "^image_words=[0-9]+$")
  if(NOT words MATCHES "^image_words=([0-9]+)$")
    message(FATAL_ERROR "${report}: no image_words line")
  endif()
  math(EXPR bytes "${CMAKE_MATCH_1} * 2")
  set(${result} ${bytes} PARENT_SCOPE)
endfunction()

# Sets the variable named result to the number of part files in folder,
# checking that they are part_0.cpp up to part_<count - 1>.cpp and that the
# image's size asks for that many.
function(dm_translated_part_count folder image_bytes result)
  file(GLOB part_files "${folder}/part_*.cpp")
  list(LENGTH part_files count)
  math(EXPR expected "(${image_bytes} + ${DM_PART_BYTES} - 1) / ${DM_PART_BYTES}")
  if(NOT EXISTS "${folder}/dispatch.cpp" OR count EQUAL 0)
    message(FATAL_ERROR "no generated sources (dispatch.cpp, part_<k>.cpp) in ${folder}")
  endif()
  if(NOT count EQUAL expected)
    message(FATAL_ERROR "${folder} holds ${count} part files, but an image of ${image_bytes} bytes has ${expected} parts")
  endif()
  math(EXPR last "${count} - 1")
  foreach(k RANGE ${last})
    if(NOT EXISTS "${folder}/part_${k}.cpp")
      message(FATAL_ERROR "${folder} holds ${count} part files but no part_${k}.cpp")
    endif()
  endforeach()
  set(${result} ${count} PARENT_SCOPE)
endfunction()

# Sets the variable named result to the form that the parts' units are built
# from: "fast" when folder holds a fast form of this kit's number with a file
# for each of its `count` parts, else "specified"; and the variable named
# why to a line that says which and why.
function(dm_translated_form folder count result why)
  set(form_file "${folder}/fast/form.txt")
  set(${result} specified PARENT_SCOPE)
  if(NOT EXISTS "${form_file}")
    set(${why} "the specified files (the translation has no fast form)" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS "${form_file}" form REGEX "^form=")
  file(STRINGS "${form_file}" translator REGEX "^translator=")
  if(NOT form STREQUAL "form=${DM_FAST_FORM}")
    set(${why} "the specified files (its fast form is '${form}', this kit builds form=${DM_FAST_FORM})" PARENT_SCOPE)
    return()
  endif()
  math(EXPR last "${count} - 1")
  foreach(k RANGE ${last})
    if(NOT EXISTS "${folder}/fast/part_${k}.cpp")
      set(${why} "the specified files (its fast form lacks part_${k}.cpp)" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  foreach(name IN LISTS DM_FAST_WORD_FILES)
    if(NOT EXISTS "${folder}/fast/${name}")
      set(${why} "the specified files (its fast form lacks ${name})" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} fast PARENT_SCOPE)
  set(${why} "the fast form (${form}, ${translator})" PARENT_SCOPE)
endfunction()

# Sets the variable named result to the text of part k's unit, built from
# the given form ("fast" or "specified").
function(dm_generated_unit_text folder k image_bytes form result)
  math(EXPR first_byte "${k} * ${DM_PART_BYTES}")
  math(EXPR part_bytes "${image_bytes} - ${first_byte}")
  if(part_bytes GREATER DM_PART_BYTES)
    set(part_bytes ${DM_PART_BYTES})
  endif()
  if(form STREQUAL "fast")
    set(page_size ${DM_FAST_PAGE_BYTES})
    set(loop ZR_SH4_FAST_PAGE_LOOP)
    set(source "${folder}/fast/part_${k}.cpp")
  else()
    set(page_size ${DM_SPECIFIED_PAGE_BYTES})
    set(loop ZR_SH4_PAGE_LOOP)
    set(source "${folder}/part_${k}.cpp")
  endif()
  # One loop per page of the part that holds image bytes.
  math(EXPR first_page "${first_byte} / ${page_size}")
  math(EXPR last_page "${first_page} + (${part_bytes} + ${page_size} - 1) / ${page_size} - 1")
  set(page_loops "")
  set(page_list "")
  foreach(page RANGE ${first_page} ${last_page})
    math(EXPR page_first "${page} * ${page_size}")
    math(EXPR page_bytes "${image_bytes} - ${page_first}")
    if(page_bytes GREATER page_size)
      set(page_bytes ${page_size})
    endif()
    string(APPEND page_loops
      "${loop}(${page}, ${page_first}u, ${page_bytes}u, part_${k}_unit::dm::image::page_${page})\n")
    string(APPEND page_list ",\n  zr_sh4_page_loop_${page}")
  endforeach()
  dm_generated_unit_includes(headers)
  set(text "// Part ${k} of ${folder}, ${form} form: see generated_units.cmake.\n${headers}")
  # The fast pages run a block from a position without a case through
  # runFromNonEntry, and an exact stop runs the part's words, both through
  # the specified text of every word (words.cpp, the stop unit).
  set(non_entry "")
  set(part_words "")
  if(form STREQUAL "fast")
    set(non_entry "ZR_SH4_NON_ENTRY(${k})\n")
    math(EXPR first_position "${first_byte} / 2")
    math(EXPR part_positions "${part_bytes} / 2")
    set(part_words "ZR_SH4_PART_WORDS(${k}, ${first_position}u, ${part_positions}u, part_${k}_unit::dm::image::part_words)\n")
  endif()
  string(APPEND text "ZR_SH4_DECLARE_PART_STOPS(${k})\n"
    "namespace {\nnamespace part_${k}_unit {\n${non_entry}"
    "#include \"${source}\"\n}\n}\n"
    "${part_words}${page_loops}"
    "ZR_SH4_PART(${k}, ${first_byte}u, ${part_bytes}u, ${page_size}u${page_list})\n")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Sets the variable named result to the text of part k's stop unit.
function(dm_generated_stops_text folder k result)
  dm_generated_unit_includes(headers)
  set(text "// Part ${k} of ${folder}, stopping exactly: see generated_units.cmake.\n${headers}")
  string(APPEND text "namespace {\nnamespace part_${k}_unit {\n"
    "#include \"${folder}/part_${k}.cpp\"\n}\n}\n"
    "ZR_SH4_PART_STOPS(${k}, part_${k}_unit::dm::image::part_${k})\n")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Sets the variable named result to the files that hold the stop units of
# a translation written while the project builds: one per file of every
# word's text, which a fast form has; a specified form's parts are dealt
# out over the same files.
function(dm_stop_unit_files out result)
  list(LENGTH DM_FAST_WORD_FILES count)
  math(EXPR last "${count} - 1")
  set(files "")
  foreach(i RANGE ${last})
    list(APPEND files "${out}/all_stops_${i}.cpp")
  endforeach()
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

# Writes the stop units of a fast form, one per file of the words'
# specified text, into out, and sets the variable named result to their
# paths. Each includes a copy of its file in the build folder that changes
# only when its text does, so that a new translation of the same words
# compiles none of them again.
function(dm_write_generated_words folder out result)
  dm_generated_unit_includes(headers)
  set(units "")
  foreach(name IN LISTS DM_FAST_WORD_FILES)
    configure_file("${folder}/fast/${name}" "${out}/${name}" COPYONLY)
    get_filename_component(stem "${name}" NAME_WE)
    set(text "// Specified text of SH-4 words for ${folder}: see generated_units.cmake.\n${headers}#include \"${out}/${name}\"\n")
    _dm_write_if_changed("${out}/${stem}_unit.cpp" text)
    list(APPEND units "${out}/${stem}_unit.cpp")
  endforeach()
  set(${result} "${units}" PARENT_SCOPE)
endfunction()

function(dm_write_generated_units folder out result stops_result)
  dm_translated_image_bytes("${folder}" image_bytes)
  dm_translated_part_count("${folder}" ${image_bytes} count)
  dm_translated_form("${folder}" ${count} form why)
  message(STATUS "Duskmere kit: translated code from ${why}")
  file(MAKE_DIRECTORY "${out}")
  math(EXPR last "${count} - 1")
  set(units "")
  set(stops "")
  foreach(k RANGE ${last})
    dm_generated_unit_text("${folder}" ${k} ${image_bytes} ${form} text)
    _dm_write_if_changed("${out}/part_${k}_unit.cpp" text)
    list(APPEND units "${out}/part_${k}_unit.cpp")
    if(form STREQUAL "specified")
      dm_generated_stops_text("${folder}" ${k} text)
      _dm_write_if_changed("${out}/part_${k}_stops.cpp" text)
      list(APPEND stops "${out}/part_${k}_stops.cpp")
    endif()
  endforeach()
  if(form STREQUAL "fast")
    dm_write_generated_words("${folder}" "${out}" stops)
  endif()
  set(${result} "${units}" PARENT_SCOPE)
  set(${stops_result} "${stops}" PARENT_SCOPE)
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
  file(REMOVE_RECURSE "${OUT}")
  dm_write_generated_units("${GENERATED}" "${OUT}" units stops)
  # Always rewritten: the parts they include are new whenever this runs.
  set(text "// Every part's unit of one translation, as one source file.\n")
  foreach(unit IN LISTS units)
    string(APPEND text "#include \"${unit}\"\n")
  endforeach()
  file(WRITE "${OUT}/all_units.cpp" "${text}")
  # The stop units, dealt out in turn over a fixed number of files: one
  # each for a fast form's word files (each as large as a few parts), and
  # the parts' own spread over them for a specified form.
  dm_stop_unit_files("${OUT}" files)
  list(LENGTH files slots)
  set(i 0)
  foreach(file IN LISTS files)
    set(text_${i} "// Stop units of one translation.\n")
    math(EXPR i "${i} + 1")
  endforeach()
  set(i 0)
  foreach(unit IN LISTS stops)
    math(EXPR slot "${i} % ${slots}")
    string(APPEND text_${slot} "#include \"${unit}\"\n")
    math(EXPR i "${i} + 1")
  endforeach()
  set(i 0)
  foreach(file IN LISTS files)
    file(WRITE "${file}" "${text_${i}}")
    math(EXPR i "${i} + 1")
  endforeach()
  dm_generated_unit_includes(headers)
  _dm_write_if_changed("${OUT}/pch.hxx" headers)
endif()
