target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/aica.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_arm_bus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_dsp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_envelope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_interrupts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_lfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_rtc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aica_timers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arm7.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arm7_alu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arm7_transfer.cpp
)
