#include "game/console_run.hpp"

#include "dreamcast/bios/boot_rom.hpp"
#include "dreamcast/machine.hpp"
#include "dreamcast/pvr/pvr_core.hpp"
#include "dreamcast/pvr/scanout.hpp"
#include "dreamcast/pvr/scene_capture.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "game/console_controller.hpp"
#include "game/audio_out_machine.hpp"
#include "game/disc_image.hpp"
#include "game/display.hpp"
#include "game/fault.hpp"
#include "game/host_files.hpp"
#include "game/input_script.hpp"
#include "game/memory_card_file.hpp"
#include "game/png_file.hpp"
#include "game/stop_request.hpp"
#include "game/stop_watchdog.hpp"
#include "dreamcast/holly/maple_vmu.hpp"
#include "game/wav_file.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace dm::game {
namespace {

using dreamcast::BootRom;

constexpr std::size_t kBootstrapSectors = 16;
constexpr std::chrono::milliseconds kStopGrace{500};

/// IP.BIN: the 16 sectors at the start of the high-density data track, as
/// the builder captured them.
std::vector<std::uint8_t> bootstrapBytes(const DiscIndex& index) {
    const DiscTrack* track = firstHighDensityDataTrack(index);
    if (track == nullptr) throw GameFault("the disc has no high-density data track");
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < kBootstrapSectors; ++i) {
        const CapturedSector* sector = findCapturedSector(index.sectors, track->startFad + i);
        if (sector == nullptr) {
            throw GameFault("data/disc.index lacks sector " + std::to_string(i) +
                            " of the disc's bootstrap (IP.BIN needs all 16)");
        }
        bytes.insert(bytes.end(), sector->data.begin(), sector->data.end());
    }
    return bytes;
}

/// The serial port's bytes on standard output, line by line; a carriage
/// return before a line feed is dropped, as a terminal would show it.
class SerialOut {
public:
    void put(std::uint8_t byte) {
        if (pendingReturn_ && byte != '\n') std::fputc('\r', stdout);
        pendingReturn_ = byte == '\r';
        if (pendingReturn_) return;
        std::fputc(byte, stdout);
        if (byte == '\n') std::fflush(stdout);
    }
    ~SerialOut() {
        if (pendingReturn_) std::fputc('\r', stdout);
        std::fflush(stdout);
    }

private:
    bool pendingReturn_ = false;
};

/// Adds the time from its making to its end to the stats' system calls.
class SystemTime {
public:
    explicit SystemTime(FrameStats& stats) : stats_(stats), start_(FrameStats::Clock::now()) {}
    ~SystemTime() { stats_.addSystemCall(FrameStats::Clock::now() - start_); }
    SystemTime(const SystemTime&) = delete;
    SystemTime& operator=(const SystemTime&) = delete;

private:
    FrameStats& stats_;
    FrameStats::Clock::time_point start_;
};

/// What the screen shows at each vblank, sent to the game's frames.
class Screen {
public:
    Screen(const ConsoleRun& run, const dreamcast::Machine& machine) : run_(run), machine_(machine) {}

    /// A vblank: shows the picture when the display is on. False ends the run.
    bool vblank() {
        // The host's side of a vblank counts as the kit's own system calls
        // do in the stats: the picture, the window's events, the pads.
        const SystemTime counted(run_.stats);
        ++vblanks_;
        const auto registers = dreamcast::ScanoutRegisters::read(
            [this](std::uint32_t offset) { return machine_.pvr().word(offset); });
        const dreamcast::ScanoutGeometry geometry = dreamcast::scanoutGeometry(registers);
        bool presented = false;
        auto scene = scenes_.find(dreamcast::framebufferAddress(registers.fbRSof1));
        // A framebuffer the program wrote into after its render (text drawn
        // by the CPU) is shown as video RAM holds it.
        if (scene != scenes_.end() && scene->second.intoVram &&
            writesUnder(scene->first, scene->second.scene->framebufferBytes) != scene->second.writes) {
            scenes_.erase(scene);
            scene = scenes_.end();
        }
        if (geometry.shown && scene != scenes_.end()) {
            // The device's picture of that framebuffer: drawn again only
            // when a new scene came, or now and then.
            const dreamcast::Scene& drawn = *scene->second.scene;
            if (drawn.serial != shownScene_ || sinceShown_ >= kReshowEvery) {
                presented = run_.frames.presentScene(drawn, run_.sceneScale);
                if (presented && shownScene_ == 0) {
                    std::fprintf(stderr,
                                 "Duskmere: video: the console's scenes drawn by the device at %dx (the first: %zu "
                                 "opaque, %zu punch-through and %zu translucent triangles, %zu textures)\n",
                                 run_.sceneScale, drawn.lists[dreamcast::Scene::Opaque].size(),
                                 drawn.lists[dreamcast::Scene::PunchThrough].size(),
                                 drawn.lists[dreamcast::Scene::Translucent].size(), drawn.textures.size());
                }
                if (presented) shownScene_ = drawn.serial;
            }
            if (presented) showsScene_ = true;
        } else if (geometry.shown && fits(geometry)) {
            dreamcast::scanOut(registers, {machine_.videoRam().bytes(), dreamcast::kVramSize}, picture_);
            // A picture that has not changed is shown again only now and
            // then: a program waiting at a still screen then costs the host
            // nothing but the scan-out.
            if (picture_.pixels != shot_.pixels || picture_.width != shot_.width || sinceShown_ >= kReshowEvery) {
                present();
                presented = true;
            }
        }
        if (presented) {
            sinceShown_ = 0;
        } else {
            ++sinceShown_;
            run_.frames.pollInput();
        }
        if (vblanks_ == run_.options.screenshotFrame) capture();
        if (run_.frames.ended() != FrameEnd::None) return false;
        if (run_.options.frames != 0 && vblanks_ >= run_.options.frames) {
            frameLimit_ = true;
            return false;
        }
        return true;
    }

    bool frameLimit() const { return frameLimit_; }

    /// A render the display's device is to draw, into framebuffer
    /// `scene.target`; `intoVram` when the software renderer drew it there too.
    void sceneDrawn(std::shared_ptr<const dreamcast::Scene> scene, bool intoVram) {
        const std::uint32_t address = dreamcast::framebufferAddress(scene->target);
        const std::uint64_t written = intoVram ? writesUnder(address, scene->framebufferBytes) : 0;
        scenes_[address] = {std::move(scene), intoVram, written};
        // Renders into textures leave scenes too: only the newest few are kept.
        while (scenes_.size() > kScenesKept) {
            auto oldest = scenes_.begin();
            for (auto at = scenes_.begin(); at != scenes_.end(); ++at)
                if (at->second.scene->serial < oldest->second.scene->serial) oldest = at;
            scenes_.erase(oldest);
        }
    }

    /// Keeps the frame on the screen now, and video RAM if it is wanted, for
    /// the screenshot.
    void capture() {
        captured_ = true;
        captureFrame_ = vblanks_;
        capturedPicture_ = shot_;
        if (showsScene_) {
            capturedPicture_.pixels = run_.frames.shownPicture(capturedPicture_.width, capturedPicture_.height);
        }
        if (run_.options.dumpVram.empty()) return;
        const std::uint8_t* vram = machine_.videoRam().bytes();
        vramDump_.resize(dreamcast::kVramSize);
        for (std::uint32_t offset = 0; offset < dreamcast::kVramSize; offset += 4) {
            std::memcpy(vramDump_.data() + offset, vram + dreamcast::vram64From32(offset), 4);
        }
    }
    bool captured() const { return captured_; }
    std::uint64_t captureFrame() const { return captureFrame_; }
    const dreamcast::Picture& capturedPicture() const { return capturedPicture_; }
    const std::vector<std::uint8_t>& vramDump() const { return vramDump_; }

private:
    /// The writes counted in the video RAM pages under `bytes` bytes from
    /// `address` (32-bit path).
    std::uint64_t writesUnder(std::uint32_t address, std::uint32_t bytes) const {
        const dreamcast::VideoRam& vram = machine_.videoRam();
        std::uint64_t sum = 0;
        constexpr std::uint32_t kStep = 1u << (dreamcast::VideoRam::kPageBits - 2);
        for (std::uint32_t at = 0; at < bytes; at += kStep)
            sum += vram.pageVersion(dreamcast::vram64From32((address + at) & dreamcast::kVramMask));
        return sum;
    }

    static bool fits(const dreamcast::ScanoutGeometry& g) {
        return g.width() > 0 && g.height() > 0 && g.width() <= static_cast<unsigned>(kMaxFrameWidth) &&
               g.height() <= static_cast<unsigned>(kMaxFrameHeight);
    }

    void present() {
        rgb565_.resize(picture_.pixels.size());
        for (std::size_t i = 0; i < picture_.pixels.size(); ++i) {
            const std::uint32_t p = picture_.pixels[i];
            rgb565_[i] = static_cast<std::uint16_t>(((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) | ((p >> 3) & 0x001Fu));
        }
        showsScene_ = false;
        run_.frames.present(reinterpret_cast<const std::uint8_t*>(rgb565_.data()), static_cast<int>(picture_.width),
                            static_cast<int>(picture_.height));
        shot_ = picture_;
    }

    const ConsoleRun& run_;
    const dreamcast::Machine& machine_;
    dreamcast::Picture picture_;
    dreamcast::Picture shot_;
    std::vector<std::uint16_t> rgb565_;
    dreamcast::Picture capturedPicture_;
    std::vector<std::uint8_t> vramDump_;
    std::uint64_t vblanks_ = 0;
    std::uint64_t captureFrame_ = 0;
    bool captured_ = false;
    /// The device's scenes, by the framebuffer they stand for.
    struct Drawn {
        std::shared_ptr<const dreamcast::Scene> scene;
        bool intoVram = false;
        std::uint64_t writes = 0; ///< writesUnder its framebuffer, after the software renderer's
    };
    std::map<std::uint32_t, Drawn> scenes_;
    std::uint64_t shownScene_ = 0;
    bool showsScene_ = false; ///< the screen shows a scene's picture, not a frame
    unsigned sinceShown_ = 0;
    bool frameLimit_ = false;
    static constexpr unsigned kReshowEvery = 30;
    static constexpr std::size_t kScenesKept = 8;
};

/// The screenshot and the video RAM dump: of the frame --screenshot-frame
/// names, or of the last one.
void writeScreenshot(const ConsoleRun& run, Screen& screen) {
    if (run.options.screenshot.empty() && run.options.dumpVram.empty()) return;
    if (run.options.screenshotFrame == 0) screen.capture();
    if (!screen.captured()) {
        std::fprintf(stderr, "Duskmere: the program ended before frame %llu, so there is no screenshot\n",
                     static_cast<unsigned long long>(run.options.screenshotFrame));
        return;
    }
    if (!run.options.dumpVram.empty()) replaceFileAtomically(pathFromUtf8(run.options.dumpVram), screen.vramDump());
    if (run.options.screenshot.empty()) return;
    const dreamcast::Picture& shot = screen.capturedPicture();
    if (shot.pixels.empty()) {
        std::fprintf(stderr, "Duskmere: no frame was shown by frame %llu, so there is no screenshot\n",
                     static_cast<unsigned long long>(screen.captureFrame()));
        return;
    }
    writePng(run.options.screenshot, shot.pixels.data(), shot.width, shot.height);
}

void writeRecording(const ConsoleRun& run, const MachineSound& sound) {
    if (run.options.record.empty()) return;
    writeWav(run.options.record, sound.recorded(), kConsoleAudioFormat);
}

/// The recording so far, when a fault ends the run: the fault's line is
/// what the player must see, so a failure to write is only told.
void keepRecording(const ConsoleRun& run, const MachineSound& sound) {
    try {
        writeRecording(run, sound);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Duskmere: %s\n", e.what());
    }
}

int ending(const ConsoleRun& run, dreamcast::Machine& machine, Screen& screen, const MachineSound& sound) {
    if (run.options.stats || run.options.frames != 0) {
        std::fprintf(stderr, "Duskmere: %s\n", run.stats.summary().c_str());
        const double seconds = static_cast<double>(machine.soundSamples()) / kConsoleAudioFormat.rate;
        std::fprintf(stderr, "Duskmere: sound: %.1f s made in %.1f ms of the host's time\n", seconds,
                     static_cast<double>(machine.soundBusy().count()) / 1e6);
        if (const std::uint64_t pictures = machine.memoryCard().screenUpdates(); pictures != 0) {
            std::fprintf(stderr, "Duskmere: the memory card's screen showed %llu pictures\n",
                         static_cast<unsigned long long>(pictures));
        }
    }
    writeScreenshot(run, screen);
    writeRecording(run, sound);
    if (machine.stopped()) {
        std::fprintf(stderr, "Duskmere: the program was running at pc %s\n", hex32(machine.pc()).c_str());
        std::fprintf(stderr, "Duskmere: ended by %s\n", stopReason().c_str());
        return stopExitCode();
    }
    const FrameEnd end = run.frames.ended();
    if (run.options.verify && end != FrameEnd::Verified) {
        std::fprintf(stderr, "Duskmere: verify failed: the program ended (exit code %d) before its first frame\n",
                     machine.exitCode().value_or(0));
        return 1;
    }
    if (end != FrameEnd::None || screen.frameLimit()) return 0;
    return machine.exitCode().value_or(0);
}

} // namespace

bool isConsoleDisc(const DiscIndex& index) {
    return index.bootstrap && dreamcast::isConsoleBootstrap(*index.bootstrap);
}

int runConsoleProgram(const ConsoleRun& run, zr::sh4::BlockRunner runBlock) {
    const std::string name = bootFileName(run.index);
    const DiscEntry* entry = run.disc.find(name);
    if (entry == nullptr) throw GameFault("the boot file " + name + " is not in data/files");
    const std::vector<std::uint8_t> program = run.disc.readAll(*entry);
    const std::vector<std::uint8_t> bootstrap = bootstrapBytes(run.index);
    const DiscImage disc(run.index, run.disc, run.music);
    SerialOut serial;
    StopWatchdog watchdog(kStopGrace);
    const std::optional<InputScript> script =
        run.options.input.empty() ? std::nullopt : std::optional(InputScript::load(run.options.input));
    const auto log = [](const std::string& line) { std::fprintf(stderr, "Duskmere: %s\n", line.c_str()); };
    // The screen is made once the machine it reads exists; the machine's
    // first vblank comes only when the program runs.
    std::unique_ptr<Screen> screen;
    MachineSound sound(run.audio, !run.options.record.empty());
    const dreamcast::Machine* running = nullptr;
    dreamcast::MachineHost host;
    host.serial = [&serial](std::uint8_t byte) { serial.put(byte); };
    host.log = log;
    host.stopRequested = [&watchdog] {
        if (!stopRequested()) return false;
        watchdog.stopping();
        return true;
    };
    host.vblank = [&screen] { return screen->vblank(); };
    if (run.sceneScale > 0) {
        host.scene = [&screen](std::shared_ptr<const dreamcast::Scene> scene, bool intoVram) {
            screen->sceneDrawn(std::move(scene), intoVram);
        };
    }
    host.audio = [&sound](const std::int16_t* stereo, std::size_t frames) { sound.play(stereo, frames); };
    host.controller = [&script, &running, &run] {
        if (script) return controllerState(script->heldAt(running != nullptr ? running->vblanks() : 0));
        return run.input != nullptr ? controllerState(*run.input) : dreamcast::ControllerState{};
    };
    if (run.secondController) {
        host.secondController = [&run] {
            return run.input != nullptr ? secondControllerState(*run.input) : dreamcast::ControllerState{};
        };
    }
    bool cardSaved = false;
    host.loadCard = [&run, &log, &cardSaved] {
        if (run.saves == nullptr) return dreamcast::vmu::formattedCard();
        LoadedCard card = loadMemoryCard(*run.saves, kFirstCardFile, log);
        cardSaved = card.saved;
        return std::move(card.bytes);
    };
    host.saveCard = [&run, &cardSaved](std::span<const std::uint8_t> card) {
        if (cardSaved) saveMemoryCard(*run.saves, kFirstCardFile, card);
    };
    dreamcast::Machine machine(host, run.options.deterministic ? dreamcast::TimeMode::Deterministic
                                                               : dreamcast::TimeMode::RealTime,
                               disc);
    screen = std::make_unique<Screen>(run, machine);
    running = &machine;
    try {
        machine.boot({bootstrap, program});
    } catch (const std::exception& e) {
        throw GameFault(e.what());
    }
    zr::sh4::Sh4State& s = machine.cpu();
    try {
        zr::sh4::run(runBlock, s, machine.bus(), {BootRom::kProgramAddress, static_cast<std::uint32_t>(program.size())},
                     &machine);
    } catch (const GameFault&) {
        keepRecording(run, sound);
        throw;
    } catch (const zr::sh4::NoCodeError& e) {
        keepRecording(run, sound);
        // PR tells where a call that went wrong came from.
        throw GameFault(std::string(e.what()) + " (pr " + hex32(s.pr) + ")");
    } catch (const std::exception& e) {
        keepRecording(run, sound);
        throw GameFault(std::string(e.what()) + " (in the code entered at pc " + hex32(s.pc) + ")");
    }
    return ending(run, machine, *screen, sound);
}

} // namespace dm::game
