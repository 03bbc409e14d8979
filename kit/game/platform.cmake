# The game program's platform layer: video through Vulkan (loaded at run time
# by volk, never linked), the window and keyboard, and sound output. Included
# by the kit's own project and by the main build; it defines
# - the STATIC library dm_game_platform (also linked by tests and benchmarks),
# - dm_game_platform(target), which gives a program that library and what it needs.
include_guard(GLOBAL)

set(DM_GAME_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DM_KIT_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

add_library(dm_game_platform STATIC
  ${DM_GAME_PLATFORM_DIR}/audio_out_silent.hpp
)
set_target_properties(dm_game_platform PROPERTIES LINKER_LANGUAGE CXX)
# Headers are included as "game/display.hpp": the kit folder is the include root.
target_include_directories(dm_game_platform PUBLIC ${DM_KIT_DIR})
target_compile_features(dm_game_platform PUBLIC cxx_std_20)

function(dm_game_platform target)
  target_link_libraries(${target} PRIVATE dm_game_platform)
endfunction()
