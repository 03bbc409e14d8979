list(APPEND dm_dreamcast_tests
  ${CMAKE_CURRENT_LIST_DIR}/cd_audio_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_toc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdrom_services_test.cpp
)
