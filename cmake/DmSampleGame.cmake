# dm_add_sample_game(TARGET WORK)
# The sample game's boot file (samples/game), translated by the build's
# dm-recomp (under the cross-compiling emulator, Wine, when there is one) into
# WORK and built into the kit's game program TARGET. The translated code is
# compiled without optimisation: the tests that use it check the kit and the
# pipeline, not the code's speed (bench/game/run.sh measures that).
include_guard(GLOBAL)

function(dm_add_sample_game target work)
  set(sample ${PROJECT_SOURCE_DIR}/samples/game)
  add_custom_command(OUTPUT ${work}/all_generated.cpp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}/generated
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:dm-recomp> ${sample}/1ST_READ.BIN ${work}/generated
    COMMAND ${CMAKE_COMMAND} -DGENERATED=${work}/generated -DOUT=${work}/all_generated.cpp
            -P ${PROJECT_SOURCE_DIR}/tests/sh4/unity.cmake
    DEPENDS dm-recomp ${sample}/1ST_READ.BIN ${PROJECT_SOURCE_DIR}/tests/sh4/unity.cmake
    COMMENT "Translating the sample game for ${target}"
    VERBATIM)
  set_source_files_properties(${work}/all_generated.cpp PROPERTIES COMPILE_OPTIONS "-O0;-w")
  add_executable(${target} ${PROJECT_SOURCE_DIR}/kit/game/main.cpp ${work}/all_generated.cpp)
  target_link_libraries(${target} PRIVATE dm_game_core)
  dm_game_platform(${target})
endfunction()
