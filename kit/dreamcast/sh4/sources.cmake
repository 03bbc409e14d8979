target_sources(dm_dreamcast PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bsc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ccn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cpg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dmac.cpp
  ${CMAKE_CURRENT_LIST_DIR}/intc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/perf_counters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scif.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_queues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tmu.cpp
)
