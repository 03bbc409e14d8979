# Compiles one source with Zig's own Clang, without the "zig c++" driver
# around it. Through "zig c++", which wraps Clang in its own cache handling,
# a part's unit took 1.4 s more than the same compile by the Clang inside it
# (its stop unit 0.3 s, an ordinary source a little); and the driver refuses
# -x c++-header, so it cannot build a precompiled header.
#
#   cmake [-DDM_EMIT_PCH=ON] [-DDM_INCLUDE_PCH=<file>] -P zig_cc1_launcher.cmake -- <zig> c++ <options> -c <source>
#
# CMake puts this in front of the compile command of a target (its
# CXX_COMPILER_LAUNCHER). The script asks the driver what it would run
# (the same command with -###), and runs that Clang command itself:
#   DM_EMIT_PCH     the source is a header: a precompiled header takes the
#                   object's place
#   DM_INCLUDE_PCH  a precompiled header built the same way with the same
#                   options, which the compile then reads first; left out
#                   while the file is missing
# When the driver prints no Clang command that the script knows, the
# original command runs as it stands.
cmake_minimum_required(VERSION 3.20)

set(command "")
set(take OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 0 ${last})
  if(take)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(take ON)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "zig_cc1_launcher: no compile command after --")
endif()

# The Clang command: the driver prints each argument in double quotes, with
# a backslash before a quote, a backslash or a dollar sign inside it.
function(clang_command result)
  execute_process(COMMAND ${command} "-###" RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} "" PARENT_SCOPE)
  if(NOT code EQUAL 0)
    return()
  endif()
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ *\"[^\"]*\" \"-cc1\" ")
      string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*\"" quoted "${line}")
      set(arguments "")
      foreach(argument IN LISTS quoted)
        string(REGEX REPLACE "^\"(.*)\"$" "\\1" argument "${argument}")
        string(REGEX REPLACE "\\\\(.)" "\\1" argument "${argument}")
        list(APPEND arguments "${argument}")
      endforeach()
      set(${result} "${arguments}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

clang_command(clang)
list(FIND clang "-emit-obj" emit)
list(FIND clang "-x" language)
if(emit EQUAL -1 OR language EQUAL -1)
  execute_process(COMMAND ${command} RESULT_VARIABLE code)
elseif(DM_EMIT_PCH)
  list(REMOVE_AT clang ${emit})
  list(INSERT clang ${emit} "-emit-pch")
  math(EXPR kind "${language} + 1")
  list(REMOVE_AT clang ${kind})
  list(INSERT clang ${kind} "c++-header")
  execute_process(COMMAND ${clang} RESULT_VARIABLE code)
else()
  if(DM_INCLUDE_PCH AND EXISTS "${DM_INCLUDE_PCH}")
    list(INSERT clang 2 "-include-pch" "${DM_INCLUDE_PCH}")
  endif()
  execute_process(COMMAND ${clang} RESULT_VARIABLE code)
endif()
if(NOT code EQUAL 0)
  message(FATAL_ERROR "zig_cc1_launcher: the compile failed (${code})")
endif()
