list(APPEND dm_dreamcast_tests ${CMAKE_CURRENT_LIST_DIR}/scanout_test.cpp ${CMAKE_CURRENT_LIST_DIR}/spg_test.cpp)
