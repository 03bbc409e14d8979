# All unit tests of the project build into one program, dm_unit_tests, the way
# the sources sit beside their tests: each folder adds its *_test.cpp files with
# dm_add_unit_tests(). One program matters under Wine, where each start costs
# seconds.
if(NOT DM_BUILD_TESTS)
  function(dm_add_unit_tests)
  endfunction()
  return()
endif()

enable_testing()

if(CMAKE_CROSSCOMPILING)
  # Debian's googletest package ships the sources; build them with the cross compiler.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(DM_GTEST_LIBS gmock gtest)
else()
  find_package(GTest REQUIRED)
  set(DM_GTEST_LIBS GTest::gmock GTest::gtest)
endif()

add_executable(dm_unit_tests ${CMAKE_CURRENT_LIST_DIR}/../tests/unit_main.cpp)
target_link_libraries(dm_unit_tests PRIVATE ${DM_GTEST_LIBS})

function(dm_add_unit_tests)
  target_sources(dm_unit_tests PRIVATE ${ARGN})
endfunction()
