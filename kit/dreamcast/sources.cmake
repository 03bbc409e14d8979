target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scheduler.cpp
)
