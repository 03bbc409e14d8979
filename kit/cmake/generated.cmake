# The translator's output as part of a target.

# dm_add_generated_sources(<target> <folder>)
# Adds <folder>/dispatch.cpp and every <folder>/part_<k>.cpp to <target>.
# The text is machine-written (its cases fall through, many locals go
# unused), so warnings are off for these files only.
function(dm_add_generated_sources target folder)
  file(GLOB parts CONFIGURE_DEPENDS "${folder}/part_*.cpp")
  set(sources "${folder}/dispatch.cpp" ${parts})
  target_sources(${target} PRIVATE ${sources})
  if(MSVC)
    set(options /w /bigobj)
  else()
    set(options -w)
  endif()
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
