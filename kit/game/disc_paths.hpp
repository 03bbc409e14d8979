#pragma once
#include <string>
#include <string_view>

namespace dm::game {

/// A '/'-separated path that stays inside data/files when joined to it: not
/// empty, not absolute, no '\\' or ':' (so no drive letter), no empty, "."
/// or ".." element.
bool isSafeDiscPath(std::string_view path);

/// ASCII letters folded to lower case: disc paths compare without regard
/// to case, as the disc's own file system does.
std::string foldCase(std::string_view text);

} // namespace dm::game
