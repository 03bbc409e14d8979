list(APPEND dm_dreamcast_tests
  ${CMAKE_CURRENT_LIST_DIR}/scheduler_test.cpp
)
list(APPEND dm_dreamcast_tests
  ${CMAKE_CURRENT_LIST_DIR}/tmu_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cpg_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/intc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scif_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_queues_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_map_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_asic_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boot_rom_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_test.cpp
)
