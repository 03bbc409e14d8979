#include "builder/disc/stage_gdi.hpp"

#include "builder/disc/disc_platform.hpp"
#include "builder/failure.hpp"
#include "builder/file_output.hpp"
#include "builder/port/text_encoding.hpp"

#include <istream>
#include <limits>
#include <sstream>
#include <string>

namespace dm::builder {
namespace {

/// The file name of one track line: the fifth field, either everything
/// between a pair of double quotes or one whitespace-free word.
std::string trackName(const std::string& line) {
    std::istringstream fields(line);
    std::string skipped;
    for (int i = 0; i < 4; ++i) fields >> skipped;
    fields >> std::ws;
    std::string name;
    if (fields.peek() == '"') {
        fields.get();
        std::getline(fields, name, '"');
    } else {
        fields >> name;
    }
    return name;
}

/// A name that can stand for a file in the table's own folder.
bool namesFileBeside(const std::string& name) {
    const auto path = port::pathFromUtf8(name);
    return !name.empty() && name != "." && name != ".." && !path.has_parent_path() && !path.has_root_path();
}

} // namespace

void stageGdi(const std::filesystem::path& gdiPath, const std::filesystem::path& discFolder) {
    const SharedReadFile table(gdiPath);
    SharedReadBuf buffer(table);
    std::istream in(&buffer);
    std::uint32_t count = 0;
    if (!table.isOpen() || !(in >> count) || count < 1 || count > 99)
        throw Failure("invalid GDI: " + port::pathUtf8(gdiPath));

    std::filesystem::create_directories(discFolder);
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');

    const auto source = gdiPath.parent_path();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string line;
        if (!std::getline(in, line)) throw Failure("truncated GDI");
        const std::string name = trackName(line);
        if (!namesFileBeside(name) || !std::filesystem::exists(source / port::pathFromUtf8(name)))
            throw Failure("missing track: " + name);
        copyFile(source / port::pathFromUtf8(name), discFolder / port::pathFromUtf8(name));
    }
    copyFile(gdiPath, discFolder / "disc.gdi");
}

} // namespace dm::builder
