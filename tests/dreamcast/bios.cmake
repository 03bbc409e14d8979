list(APPEND dm_dreamcast_tests
  ${CMAKE_CURRENT_LIST_DIR}/rom_font_test.cpp
)
