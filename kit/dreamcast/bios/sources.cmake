target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/boot_rom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rom_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rom_font_data.cpp
)
# Half a megabyte of glyphs in one literal: compiled alone, it keeps the
# unity batch it would join quick to rebuild.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/rom_font_data.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
