list(APPEND dm_dreamcast_tests
  ${CMAKE_CURRENT_LIST_DIR}/aica_channel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_dsp_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_interrupts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_machine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_arm_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/g2_dma_test.cpp
)
