# The translator's output as part of a target.

# dm_add_generated_sources(<target> <folder>)
# Adds <folder>/dispatch.cpp and every <folder>/part_<k>.cpp to <target>.
# The text is machine-written (its cases fall through, many locals go
# unused), so warnings are off for these files only.
function(dm_add_generated_sources target folder)
  # The generated files are compiled through units of one part each (see
  # generated_units.cmake), written into the build folder when the kit is
  # configured; a new translation (other part files) configures again.
  include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/generated_units.cmake")
  file(GLOB parts CONFIGURE_DEPENDS "${folder}/part_*.cpp")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${folder}/dispatch.cpp")
  dm_write_generated_units("${folder}" "${CMAKE_CURRENT_BINARY_DIR}/${target}_units" units)
  target_sources(${target} PRIVATE ${units})
  if(MSVC)
    set(options /w /bigobj)
  else()
    # -O2 also in builds whose own level is -O3: on machine-written code the
    # further passes cost compile time and win no run time.
    set(options -w -O2)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT MSVC)
    # Clang's flatten inlines only the calls written in the loop itself, not
    # those of what it inlines; a high threshold makes it inline the part's
    # page functions too, as GCC's flatten does.
    list(APPEND options "SHELL:-mllvm -inline-threshold=100000")
  endif()
  set_source_files_properties(${units} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
