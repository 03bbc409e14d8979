target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cd_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_toc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdrom_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdrom_services.cpp
)
