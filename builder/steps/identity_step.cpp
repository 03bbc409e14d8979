/*
 * Reads the boot file from the staged disc image, hashes it and, after the edition check, leaves
 * its bytes and digest in the run for recompileStep.
 */
#include "builder/disc/disc_drive.hpp"
#include "builder/disc/edition.hpp"
#include "builder/disc/iso9660.hpp"
#include "builder/disc/sha256.hpp"
#include "builder/run_context.hpp"
#include "builder/test_hooks.hpp"
#include "builder/steps/steps.hpp"

namespace dm::builder {

void identityStep(RunContext& run) {
    DiscDrive drive;
    drive.open(run.discFolder() / "disc.gdi");
    BootFile boot = readBootFile(drive);
    Sha256 hash;
    hash.update(boot.bytes.data(), boot.bytes.size());
    const std::string digest = hash.hexDigest();
    // Logged before the check, so the log has size and digest whatever the outcome.
    run.log("boot file " + boot.name + ": " + std::to_string(boot.bytes.size()) + " bytes, sha256 " + digest);
    const EditionBoot edition = testEdition({editionBootSize, std::string(editionBootSha256)});
    checkEdition(boot.bytes.size(), digest, edition.size, edition.sha256);
    // The bytes are moved, so their size and digest have to be taken before this line.
    run.bootFile = std::move(boot.bytes);
    run.bootFileName = boot.name;
    run.bootDigest = digest;
}

} // namespace dm::builder
