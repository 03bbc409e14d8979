list(APPEND dm_dreamcast_tests ${CMAKE_CURRENT_LIST_DIR}/texture_test.cpp)
list(APPEND dm_dreamcast_tests ${CMAKE_CURRENT_LIST_DIR}/yuv_converter_test.cpp)
