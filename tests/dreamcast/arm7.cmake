list(APPEND dm_dreamcast_tests
  ${CMAKE_CURRENT_LIST_DIR}/arm7_test.cpp
)
