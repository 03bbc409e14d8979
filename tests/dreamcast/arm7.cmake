list(APPEND dm_dreamcast_tests
  ${CMAKE_CURRENT_LIST_DIR}/arm7_test.cpp
)
# The ARM7 core against qemu-arm (tests/arm7/differential.py runs the
# programs there on both), and a benchmark that prints its speed.
if(DM_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(dm_arm7_dir ${PROJECT_SOURCE_DIR}/tests/arm7)
  add_executable(arm7_flat_runner ${dm_arm7_dir}/flat_runner.cpp)
  target_link_libraries(arm7_flat_runner PRIVATE dm_dreamcast)
  add_executable(arm7_benchmark ${dm_arm7_dir}/benchmark.cpp)
  target_link_libraries(arm7_benchmark PRIVATE dm_dreamcast)
  add_test(NAME arm7_differential
           COMMAND ${Python3_EXECUTABLE} ${dm_arm7_dir}/differential.py
                   --runner $<TARGET_FILE:arm7_flat_runner>
                   --work ${CMAKE_CURRENT_BINARY_DIR}/arm7_differential)
  set_tests_properties(arm7_differential PROPERTIES SKIP_RETURN_CODE 77 LABELS unit TIMEOUT 300)
endif()
