#pragma once
// The disc's music: each audio track of a GDI image copied out whole, so
// that the game's drive can play it. Sector for sector, 2352 bytes each as
// the disc holds them (16-bit little-endian stereo samples, left first).

#include "builder/disc/gdi_disc.hpp"

#include <cstddef>
#include <filesystem>
#include <string>

namespace dm::builder {

/// "track02.raw": the file an audio track is copied to.
std::string audioTrackFileName(std::uint32_t number);

/// Copies every audio track of `disc` into `folder` (made when there is
/// one), returning how many. Throws std::runtime_error "cannot read audio
/// track N from the disc" when its file falls short, "audio track N is not
/// in 2352-byte sectors" for a track the drive could not play, and the file
/// failures of file_output.hpp.
std::size_t extractAudioTracks(const GdiDisc& disc, const std::filesystem::path& folder);

} // namespace dm::builder
