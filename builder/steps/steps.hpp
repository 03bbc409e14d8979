#pragma once
// The bodies of the pipeline's steps, one file each. The driver enters a step
// (log line, onStep, progress) before it calls the body.

namespace dm::builder {

struct RunContext;

/// Disc image checks, work folder and builder.log, kit and translator.
void validateStep(RunContext& run);

/// The compiler that builds the kit.
void toolchainStep(RunContext& run);

/// The image staged as disc.gdi and its tracks in the disc folder, copied
/// (GDI) or converted by chdman (CHD).
void discStep(RunContext& run);

/// The boot file read, hashed, logged and checked against the supported edition.
void identityStep(RunContext& run);

/// Every file of the disc and its index into the stage.
void extractStep(RunContext& run);

/// The boot file through the translator into the generated folder, skipped
/// while that folder was made from the same boot file.
void recompileStep(RunContext& run);

/// The kit configured by CMake in the output folder's build folder.
void configureStep(RunContext& run);

/// The kit's Duskmere target built by Ninja.
void compileStep(RunContext& run);

/// The built game and its two text files into the stage.
void packageStep(RunContext& run);

/// The staged game run once with --verify.
void verifyStep(RunContext& run);

/// The player's files carried over, the stage moved into place.
void installStep(RunContext& run);

} // namespace dm::builder
