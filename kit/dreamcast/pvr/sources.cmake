target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/framebuffer_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pvr_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scanout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ta_fifo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_sampler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tsp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_ram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/yuv_converter.cpp
)
