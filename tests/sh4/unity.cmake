# Writes one C++ file that includes every generated source of a translation
# (dispatch.cpp and each part_<k>.cpp), so that the build needs no list of
# the part files, whose number depends on the image size.
# Usage: cmake -DGENERATED=<folder> -DOUT=<file> -P unity.cmake
file(GLOB parts RELATIVE "${GENERATED}" "${GENERATED}/part_*.cpp")
if(NOT EXISTS "${GENERATED}/dispatch.cpp" OR NOT parts)
  message(FATAL_ERROR "no generated sources in ${GENERATED}")
endif()
set(text "// All generated sources of one translation, as one unit.\n#include \"${GENERATED}/dispatch.cpp\"\n")
foreach(part IN LISTS parts)
  string(APPEND text "#include \"${GENERATED}/${part}\"\n")
endforeach()
# Always rewritten, even when the list is unchanged: the parts it includes
# are new, and the build must see this file as new to compile them again.
file(WRITE "${OUT}" "${text}")
