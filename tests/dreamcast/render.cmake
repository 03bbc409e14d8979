list(APPEND dm_dreamcast_tests ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp)
# The renderer's timing over a pvrmark-like frame (prints, asserts nothing).
add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(render_bench PRIVATE dm_dreamcast dm_game_core)
list(APPEND dm_dreamcast_tests ${CMAKE_CURRENT_LIST_DIR}/scene_capture_test.cpp)
