#pragma once

#include "builder/build.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace dm::gui {

/// Every text the window shows, by key: Portuguese first, English second.
using TextTable = std::map<std::string, std::pair<std::wstring, std::wstring>>;

/// The one table, built on first use and never changed.
const TextTable& textTable();

/// Chooses the language that text() speaks. Written by the window thread only.
void setEnglish(bool english);
bool englishSelected();

/// The text of a key in the selected language; a key missing from the table
/// comes back widened, so that a forgotten text shows up as its key.
std::wstring text(const std::string& key);

/// text("step." + the step's name), e.g. "step.compile".
std::wstring stepText(builder::Step step);

/// Portuguese exactly when the name begins with the lower-case letters "pt".
bool isEnglishLanguage(const std::wstring& languageName);

/// The language name for a run: the option's value if given, else the saved
/// name if not empty, else from the display language (its primary language
/// 0x16, Portuguese, gives "pt-BR"; anything else "en-US").
std::wstring chooseStartLanguage(const std::wstring& saved, const std::optional<std::wstring>& option,
                                 unsigned short displayLanguageId);

} // namespace dm::gui
