# The translator's output as part of a target.

# The kit's folder (the include root of the runtime's headers).
get_filename_component(DM_KIT_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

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
  # The units are a library of their own: their options differ from the
  # target's, and a precompiled header must be built with the options of the
  # units that use it.
  set(library ${target}_generated)
  add_library(${library} OBJECT ${units})
  target_link_libraries(${library} PRIVATE zr_sh4_runtime)
  if(MSVC)
    target_compile_options(${library} PRIVATE /w /bigobj)
  else()
    # -O2 also in builds whose own level is -O3: on machine-written code the
    # further passes cost compile time and win no run time.
    target_compile_options(${library} PRIVATE -w -O2)
  endif()
  # Every unit includes the same runtime headers, which cost about a second
  # of each unit's compile time; built once, they cost a tenth of that, on
  # compilers that can build them once (see precompiled_headers.cmake).
  include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/precompiled_headers.cmake")
  dm_precompiled_headers_supported(precompile)
  if(precompile)
    set(headers "")
    foreach(header IN LISTS DM_GENERATED_UNIT_HEADERS)
      if(header MATCHES "^<")
        list(APPEND headers "${header}")
      else()
        list(APPEND headers "${DM_KIT_DIR}/${header}")
      endif()
    endforeach()
    target_precompile_headers(${library} PRIVATE ${headers})
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
endfunction()
