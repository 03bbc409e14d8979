# Compiler settings for the kit's own code, on every compiler that builds it:
# GCC and Clang (Linux, and MinGW-w64 for Windows) and MSVC.
if(MSVC)
  add_compile_options(/W4 /utf-8 /permissive-)
else()
  add_compile_options(-Wall -Wextra)
endif()
if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  if(NOT MSVC)
    # The game runs on a bare Windows without MinGW's DLLs.
    add_link_options(-static -static-libgcc -static-libstdc++)
  endif()
endif()
