/*
 * Compares a boot file's size and digest with the edition values that the build must supply as
 * macros; compilation stops if either is missing. The two-argument check forwards those values to
 * the four-argument one, which alone decides and throws.
 */
#include "builder/disc/edition.hpp"

#include "builder/failure.hpp"

#ifndef DM_EDITION_BOOT_SIZE
#error "DM_EDITION_BOOT_SIZE must be set by the build"
#endif
#ifndef DM_EDITION_BOOT_SHA256
#error "DM_EDITION_BOOT_SHA256 must be set by the build"
#endif

namespace dm::builder {

const std::uint64_t editionBootSize = DM_EDITION_BOOT_SIZE;
const std::string_view editionBootSha256 = DM_EDITION_BOOT_SHA256;

static_assert(DM_EDITION_BOOT_SIZE <= 0xFFFFFFFFull, "the boot file's size fits in 32 bits");
// The literal's size counts its terminating null, hence 65.
static_assert(sizeof(DM_EDITION_BOOT_SHA256) == 65, "the edition digest has 64 hexadecimal digits");

void checkEdition(std::uint64_t size, const std::string& digest) {
    checkEdition(size, digest, editionBootSize, editionBootSha256);
}

void checkEdition(std::uint64_t size, const std::string& digest, std::uint64_t editionSize,
                  std::string_view editionSha256) {
    // The digest comparison is case-sensitive, so callers must pass lower-case digits if the
    // edition's are lower-case.
    if (size != editionSize || digest.size() != 64 || digest != editionSha256)
        throw Failure("this disc is not the supported Duskmere edition (USA, T52804N V1.002)");
}

} // namespace dm::builder
