#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dm::builder {

/// The boot file of the supported edition (USA, T52804N V1.002): its size
/// in bytes and its SHA-256, fixed when the builder is configured.
extern const std::uint64_t editionBootSize;
extern const std::string_view editionBootSha256;

/// Returns when size and digest are those of the supported edition's boot
/// file; throws Failure "this disc is not the supported Duskmere edition
/// (USA, T52804N V1.002)" otherwise.
void checkEdition(std::uint64_t size, const std::string& digest);
/// The same against another boot file's size and digest (the tests'
/// programs, test_hooks.hpp).
void checkEdition(std::uint64_t size, const std::string& digest, std::uint64_t editionSize,
                  std::string_view editionSha256);

} // namespace dm::builder
