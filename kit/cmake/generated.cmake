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
  # Clang 14's flatten inlines only the calls written in the loop itself. A
  # high inlining threshold would make it inline the part's pages too, as
  # GCC's does, but makes a full-size part take minutes to compile.
  set_source_files_properties(${units} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
