/*
 * Cuts a listing of variables into lines from the front of a view and collects the names and
 * values in a map.
 */
#include "builder/toolchain/find_compiler.hpp"

#include "builder/port/text_encoding.hpp"

namespace dm::builder {

EnvironmentMap parseSetListing(std::string_view listing) {
    EnvironmentMap environment;
    while (!listing.empty()) {
        const std::size_t lineFeed = listing.find('\n');
        std::string_view line = listing.substr(0, lineFeed);
        listing = lineFeed == std::string_view::npos ? std::string_view() : listing.substr(lineFeed + 1);
        // Only one carriage return goes, so a value that itself ends in one keeps it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t equals = line.find('=');
        // cmd.exe keeps per-drive folders in entries such as "=C:=C:\work", which have no name
        // before the sign.
        if (equals == std::string_view::npos || equals == 0) continue;
        environment.insert_or_assign(port::fromUtf8(line.substr(0, equals)), port::fromUtf8(line.substr(equals + 1)));
    }
    return environment;
}

} // namespace dm::builder
