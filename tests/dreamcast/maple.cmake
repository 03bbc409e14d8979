list(APPEND dm_dreamcast_tests
  ${CMAKE_CURRENT_LIST_DIR}/maple_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maple_devices_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maple_card_test.cpp
)
