/*
 * Unpacks the staged disc image into the stage's data folder: one index drives the extraction, is
 * saved beside the files and gives the logged count.
 */
#include "builder/disc/audio_tracks.hpp"
#include "builder/disc/disc_index.hpp"
#include "builder/disc/gdi_disc.hpp"
#include "builder/disc/iso9660.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"

namespace dm::builder {

namespace fs = std::filesystem;

void extractStep(RunContext& run) {
    GdiDisc disc(run.discFolder() / "disc.gdi");
    const DiscIndex index = buildDiscIndex(disc);
    const fs::path data = run.stageFolder() / "data";
    extractDiscFiles(disc, index, data / "files");
    // No error when the folder is already there.
    fs::create_directories(data);
    writeDiscIndex(index, data / "disc.index");
    run.log(std::to_string(index.files.size()) + " files extracted");
    const std::size_t tracks = extractAudioTracks(disc, data / "audio");
    // No audio tracks, no line; one gives "1 audio track extracted", two give "2 audio tracks
    // extracted".
    if (tracks != 0) run.log(std::to_string(tracks) + (tracks == 1 ? " audio track" : " audio tracks") + " extracted");
}

} // namespace dm::builder
