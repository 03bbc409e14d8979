#pragma once

#include "builder/toolchain/process.hpp"
#include "builder/toolchain/toolchain.hpp"

#include <string_view>

namespace dm::builder {

/// Finds the installed compiler for the toolchain step and reports it to `log`
/// (may be empty) as one line beginning with "compiler: ".
///
/// Windows: the latest Visual Studio with the x64 C++ tools, located by its
/// vswhere.exe under ProgramFiles(x86); `environment` is everything that its
/// vcvars64.bat leaves set, and cmake and ninja are the ones it carries.
///
/// Linux: cmake, ninja and a C++ compiler from PATH, the compiler being the one
/// that CXX names when it is set (a path, or a name looked up on PATH), else the
/// first of c++, g++ and clang++. `root` is the compiler's path; `environment`
/// is the builder's own with CXX set to that compiler, so that CMake picks the
/// compiler reported here.
///
/// Throws Failure naming what is missing; a child that cannot start throws the
/// runner's "cannot start " failure.
Toolchain findCompiler(const LineCallback& log);

/// Reads the listing that the "set" command prints: one "name=value" per line
/// (a carriage return before the line feed is dropped). The name ends at the
/// first equals sign and the value, which may hold more of them or be empty,
/// runs to the line end; lines without a sign or starting with one are
/// skipped, and a later line replaces an earlier one of the same name.
EnvironmentMap parseSetListing(std::string_view listing);

} // namespace dm::builder
