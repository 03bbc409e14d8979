# The game program's platform layer: video through Vulkan (loaded at run time
# through volk, never linked), the window and keyboard, gamepads (XInput or
# SDL2, loaded at run time) and sound output.
# Included by the kit's own project and by the main build; it defines
# - the STATIC library dm_game_platform (also linked by tests and benchmarks),
# - dm_game_platform(target), which gives a program that library and what it needs
#   (on Windows, the window program's subsystem).
# Neither needs anything from outside to build: on Linux SDL2 is loaded at run
# time (game/sdl_library.hpp) against the headers in third_party/sdl2; players
# need its library (Debian libsdl2-2.0-0) for the window and sound, --verify not.
include_guard(GLOBAL)

set(DM_GAME_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DM_KIT_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
if(WIN32)
  set(DM_GAME_PLATFORM_NAME win32)
else()
  set(DM_GAME_PLATFORM_NAME posix)
endif()

# volk is third-party code: built as C, without our warnings.
enable_language(C)
set_source_files_properties(${DM_KIT_DIR}/third_party/volk/volk.c PROPERTIES COMPILE_OPTIONS "-w" SKIP_UNITY_BUILD_INCLUSION ON)

add_library(dm_game_platform STATIC
  ${DM_GAME_PLATFORM_DIR}/display_open.cpp
  ${DM_GAME_PLATFORM_DIR}/display_device.cpp
  ${DM_GAME_PLATFORM_DIR}/display_renderer.cpp
  ${DM_GAME_PLATFORM_DIR}/display_scene.cpp
  ${DM_GAME_PLATFORM_DIR}/display_scene_setup.cpp
  ${DM_GAME_PLATFORM_DIR}/display_scene_textures.cpp
  ${DM_GAME_PLATFORM_DIR}/display_swapchain.cpp
  ${DM_GAME_PLATFORM_DIR}/display_vulkan.cpp
  ${DM_GAME_PLATFORM_DIR}/display_library_${DM_GAME_PLATFORM_NAME}.cpp
  ${DM_GAME_PLATFORM_DIR}/display_window_${DM_GAME_PLATFORM_NAME}.cpp
  ${DM_GAME_PLATFORM_DIR}/audio_out_${DM_GAME_PLATFORM_NAME}.cpp
  ${DM_GAME_PLATFORM_DIR}/gamepads.cpp
  ${DM_GAME_PLATFORM_DIR}/gamepads_${DM_GAME_PLATFORM_NAME}.cpp
  ${DM_KIT_DIR}/third_party/volk/volk.c
)
# Headers are included as "game/display.hpp": the kit folder is the include root.
target_include_directories(dm_game_platform PUBLIC ${DM_KIT_DIR})
target_include_directories(dm_game_platform PRIVATE
  ${DM_KIT_DIR}/third_party/vulkan
  ${DM_KIT_DIR}/third_party/volk
)
target_compile_features(dm_game_platform PUBLIC cxx_std_20)
# Compiled a few files at a time, like the core (CMakeLists.txt).
set_target_properties(dm_game_platform PROPERTIES UNITY_BUILD ON)
# The window passes the system's end-of-session requests to the core's
# stop_request.hpp.
target_link_libraries(dm_game_platform PUBLIC dm_game_core)

if(WIN32)
  target_compile_definitions(dm_game_platform PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  target_link_libraries(dm_game_platform PUBLIC user32 gdi32 winmm)
else()
  target_sources(dm_game_platform PRIVATE ${DM_GAME_PLATFORM_DIR}/sdl_library_posix.cpp)
  # SYSTEM: third-party headers, kept out of our warnings.
  target_include_directories(dm_game_platform SYSTEM PRIVATE ${DM_KIT_DIR}/third_party/sdl2)
  target_link_libraries(dm_game_platform PUBLIC ${CMAKE_DL_LIBS})
endif()

function(dm_game_platform target)
  target_link_libraries(${target} PRIVATE dm_game_platform)
  # On Windows the game is a window program: a player who starts it gets its
  # window and no console beside it. MinGW's start-up calls main for either
  # kind of program; MSVC's needs to be told. GCC and Clang get the subsystem
  # as a linker option rather than CMake's -mwindows, which Zig's "zig c++"
  # (the portable compiler) ignores, leaving a console program.
  if(WIN32)
    if(MSVC)
      set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
      target_link_options(${target} PRIVATE /ENTRY:mainCRTStartup)
    else()
      target_link_options(${target} PRIVATE -Wl,--subsystem,windows)
    endif()
  endif()
endfunction()
