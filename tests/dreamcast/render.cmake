list(APPEND dm_dreamcast_tests ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp)
