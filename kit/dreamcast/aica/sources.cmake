target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/aica_rtc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arm7.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arm7_alu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arm7_transfer.cpp
)
