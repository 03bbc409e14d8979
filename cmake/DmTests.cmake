# Unit tests sit beside the code they test. Each subsystem declares its suite
# with dm_add_unit_tests(NAME LIBRARIES ... SOURCES ...):
# - natively every suite is its own program (NAME_tests), each test a CTest case;
# - in the Windows build all suites go into one program, dm_unit_tests.exe,
#   because under Wine each program start costs seconds.
if(NOT DM_BUILD_TESTS)
  function(dm_add_unit_tests)
  endfunction()
  return()
endif()

enable_testing()
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  # Debian's googletest package ships the sources; build them with the cross compiler.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(DM_GTEST_LIBS gmock gtest)
  add_executable(dm_unit_tests ${CMAKE_CURRENT_LIST_DIR}/../tests/unit_main.cpp)
  target_link_libraries(dm_unit_tests PRIVATE ${DM_GTEST_LIBS})
  add_test(NAME windows_unit_tests COMMAND dm_unit_tests --gtest_brief=1)
  set_tests_properties(windows_unit_tests PROPERTIES TIMEOUT 1500)
else()
  find_package(GTest REQUIRED)
  set(DM_GTEST_LIBS GTest::gmock GTest::gtest)
endif()

function(dm_add_unit_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES;SOURCES")
  if(CMAKE_CROSSCOMPILING)
    target_sources(dm_unit_tests PRIVATE ${arg_SOURCES})
    target_link_libraries(dm_unit_tests PRIVATE ${arg_LIBRARIES})
  else()
    add_executable(${name}_tests ${PROJECT_SOURCE_DIR}/tests/unit_main.cpp ${arg_SOURCES})
    target_link_libraries(${name}_tests PRIVATE ${arg_LIBRARIES} ${DM_GTEST_LIBS})
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS unit)
  endif()
endfunction()
