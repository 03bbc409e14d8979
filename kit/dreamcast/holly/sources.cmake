target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/g2_dma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maple.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maple_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maple_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maple_vmu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_asic.cpp
)
