target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pvr_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scanout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ta.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ta_fifo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ta_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ta_vertex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_ram.cpp
)
