# dm_add_sample_game(TARGET WORK [SPECIFIED_ONLY])
# The sample game's boot file (samples/game), translated by the build's
# dm-recomp (under the cross-compiling emulator, Wine, when there is one) into
# WORK and built into the kit's game program TARGET. The translated code is
# compiled without optimisation: the tests that use it check the kit and the
# pipeline, not the code's speed (bench/game/run.sh measures that).
include_guard(GLOBAL)

#
# With SPECIFIED_ONLY the translator's fast form is removed after the
# translation, so that the game is built from the specified files alone, as
# the kit builds a translation that has no fast form of its own.
function(dm_add_sample_game target work)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SPECIFIED_ONLY" "" "")
  set(sample ${PROJECT_SOURCE_DIR}/samples/game)
  set(drop_fast "")
  if(arg_SPECIFIED_ONLY)
    set(drop_fast COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}/generated/fast)
  endif()
  add_custom_command(OUTPUT ${work}/generated/dispatch.cpp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}/generated
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:dm-recomp> ${sample}/1ST_READ.BIN ${work}/generated
    ${drop_fast}
    DEPENDS dm-recomp ${sample}/1ST_READ.BIN
    COMMENT "Translating the sample game for ${target}"
    VERBATIM)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/kit/game/main.cpp)
  dm_add_translated_code(${target} ${work}/generated LEVEL 0 TRANSLATED_IN_BUILD)
  target_link_libraries(${target} PRIVATE dm_game_core zr_sh4_runtime)
  dm_game_platform(${target})
endfunction()
