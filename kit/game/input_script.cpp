/*
 * Turns an input script into steps sorted by frame and answers which actions are held at a given
 * frame. Loading checks the file's size, reads it and hands the text to the parser, which takes it
 * line by line and stops at the first bad one. The lookup is a binary search that relies on the
 * order the parser enforces. Problems travel as plain text until loading adds the file's name and
 * throws.
 */
#include "game/input_script.hpp"

#include "game/fault.hpp"
#include "game/text_file.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace dm::game {
namespace {

/// The longest script read: far more lines than a test needs.
constexpr std::size_t kMostScriptBytes = 4u << 20;

// The words are views into `line` and last only as long as the text behind it.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

std::optional<Action> controllerAction(std::string_view name) {
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const auto action = static_cast<Action>(i);
        // Quit is passed over, so its name is refused like an unknown one.
        if (action != Action::Quit && actionName(action) == name) return action;
    }
    return std::nullopt;
}

/// One line read into `step`; an empty string when it is good.
std::string readLine(std::string_view line, std::uint64_t previous,
                     std::optional<InputScript::Step>& step) {
    // The comment goes first, so the byte check below does not see what it holds.
    const std::size_t comment = line.find('#');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The cast keeps bytes from 0x80 up out of this test; as negative chars they would count as
    // control bytes.
    if (std::any_of(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; })) {
        return "a byte that is not text";
    }
    const std::vector<std::string_view> fields = words(line);
    if (fields.empty()) return {};
    InputScript::Step read;
    const std::string_view number = fields[0];
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), read.frame);
    // from_chars stops at the first character that is no digit: "12x" reads 12 but ends at the x
    // and is refused. A number too large for 64 bits fails by its status.
    if (status != std::errc{} || end != number.data() + number.size()) {
        return "\"" + std::string(number) + "\" is not a frame number";
    }
    // An equal frame is allowed; the later line then wins in heldAt.
    if (read.frame < previous) {
        return "frame " + std::to_string(read.frame) + " comes after frame " + std::to_string(previous);
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::optional<Action> action = controllerAction(fields[i]);
        if (!action) return "unknown action \"" + std::string(fields[i]) + "\"";
        if (std::find(read.held.begin(), read.held.end(), *action) == read.held.end()) read.held.push_back(*action);
    }
    step = std::move(read);
    return {};
}

} // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string& error) {
    InputScript script;
    std::size_t at = 0;
    // `at` may equal the size: "a\n" gives the line "a" and then an empty one, which adds no step.
    // Past that, end + 1 exceeds the size and the loop ends.
    for (int number = 1; at <= text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::optional<Step> step;
        const std::uint64_t previous = script.steps_.empty() ? 0 : script.steps_.back().frame;
        const std::string problem = readLine(text.substr(at, end - at), previous, step);
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
        if (step) script.steps_.push_back(std::move(*step));
        at = end + 1;
    }
    return script;
}

InputScript InputScript::load(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > kMostScriptBytes) throw GameFault("the input script " + file.string() + " is too large");
    const std::optional<std::string> text = error ? std::nullopt : readTextFile(file);
    if (!text) throw GameFault("cannot read the input script " + file.string());
    std::string problem;
    std::optional<InputScript> script = parse(*text, problem);
    if (!script) throw GameFault("input script " + file.string() + " " + problem);
    return std::move(*script);
}

const std::vector<Action>& InputScript::heldAt(std::uint64_t frame) const {
    // Static because the caller gets a reference, which must outlive this call.
    static const std::vector<Action> kNothing;
    // Finds the first step after `frame`; the one before it applies. With steps at 10, 20 and 20,
    // frame 5 gives nothing, 15 the first step, and 20 the last.
    const auto after = std::upper_bound(steps_.begin(), steps_.end(), frame,
                                        [](std::uint64_t f, const Step& step) { return f < step.frame; });
    return after == steps_.begin() ? kNothing : std::prev(after)->held;
}

} // namespace dm::game
