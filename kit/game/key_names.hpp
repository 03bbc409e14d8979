#pragma once
// The keys the game knows, each by one name: the name the window reports a
// key by (KeyEvent) and the one controles.txt binds it by. Each window maps
// its own key codes onto these names; keys without a name are not reported.
// Header only: both the game's core and its platform layer use it.
#include <array>
#include <cstddef>
#include <string_view>

namespace dm::game {

/// The keys named by a word, in the order of kKeyNames.
enum class Key : std::size_t {
    Enter, Escape, Space, Tab, Backspace, Up, Down, Left, Right,
    LShift, RShift, LCtrl, RCtrl, LAlt, RAlt,
};

/// Every key name: the words of Key, then F1..F12, A..Z and 0..9.
inline constexpr std::array<std::string_view, 63> kKeyNames = {
    "Enter", "Escape", "Space", "Tab", "Backspace", "Up", "Down", "Left", "Right",
    "LShift", "RShift", "LCtrl", "RCtrl", "LAlt", "RAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
};

inline constexpr std::size_t kFirstFunctionKey = 15;
inline constexpr std::size_t kFirstLetterKey = kFirstFunctionKey + 12;
inline constexpr std::size_t kFirstDigitKey = kFirstLetterKey + 26;

constexpr std::string_view keyName(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

/// "F1".."F12" for 1..12.
constexpr std::string_view functionKeyName(int number) {
    return kKeyNames[kFirstFunctionKey + static_cast<std::size_t>(number - 1)];
}

/// "A".."Z" for offsets 0..25 from A.
constexpr std::string_view letterKeyName(int offset) {
    return kKeyNames[kFirstLetterKey + static_cast<std::size_t>(offset)];
}

/// "0".."9" for 0..9.
constexpr std::string_view digitKeyName(int digit) {
    return kKeyNames[kFirstDigitKey + static_cast<std::size_t>(digit)];
}

// The table's order, which the functions above count on.
static_assert(keyName(Key::RAlt) == "RAlt" && functionKeyName(1) == "F1" && functionKeyName(12) == "F12" &&
              letterKeyName(0) == "A" && letterKeyName(25) == "Z" && digitKeyName(0) == "0" &&
              digitKeyName(9) == "9" && kFirstDigitKey + 10 == kKeyNames.size());

/// The key name `name` stands for, matched without regard to ASCII case
/// ("escape", "f1", "q"), in kKeyNames' spelling; empty when it names no key.
constexpr std::string_view findKeyName(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const std::string_view key : kKeyNames) {
        if (key.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i) same = lower(key[i]) == lower(name[i]);
        if (same) return key;
    }
    return {};
}

} // namespace dm::game
