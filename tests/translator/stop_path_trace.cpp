// Runs an image of random code (make_random_code.py) from every position
// through runBlock, twice: with a stop a few positions on, and with none,
// and prints one line of the state after each run. Built once from the
// specified files alone and once from the fast form, whose exact stops and
// positions without a case run every word's specified text (words.cpp):
// the two must print the same lines.
//
// Where a run fails (a bus error, an illegal word) inside the fast form's
// own pages, which write the program counter, T and the registers back only
// where they leave the page, the state is not the specified text's: such a
// line shows the error alone. A run with its stop in the part where it
// starts runs the specified text throughout, and shows its state always.
//
//   stop_path_trace IMAGE
#include "sh4/image.hpp"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using zr::sh4::Sh4Bus;
using zr::sh4::Sh4State;

constexpr std::uint32_t kBase = 0x8C010000u;
constexpr std::uint32_t kPartBytes = 16384u;
// The registers point into this window of RAM, which every run may change.
constexpr std::uint32_t kWindow = 0x8C100000u;
constexpr std::uint32_t kWindowBytes = 0x4000u;

struct Random {
    std::uint32_t value;
    std::uint32_t next() { return value = value * 1664525u + 1013904223u; }
};

// A state that follows from the position alone, with handlers that leave a
// trace of every call in it.
void prepare(Sh4State& s, std::uint32_t position) {
    s = Sh4State{};
    Random random{position * 2654435761u + 1u};
    for (std::uint32_t& r : s.r) r = kWindow + ((random.next() >> 8) % kWindowBytes & ~3u);
    s.r[0] = random.next() % 64u & ~3u;
    for (std::uint32_t& f : s.fr) f = random.next();
    for (std::uint32_t& f : s.xf) f = random.next();
    s.gbr = kWindow + 0x100u;
    s.pr = 0x8C000000u;
    s.mach = random.next();
    s.macl = random.next();
    s.fpul = random.next();
    s.set_sr(0x400000F0u | (position & 1u));
    s.set_fpscr(0x00040001u | (position & 2u ? zr::sh4::kFpscrPr : 0u) | (position & 4u ? zr::sh4::kFpscrSz : 0u));
    s.pc = kBase + position * 2u;
    s.on_trapa = [](Sh4State& state, std::uint32_t number) {
        state.r[0] = number;
        state.pc += 2;
    };
    s.on_cache = [](Sh4State& state, std::uint32_t address, std::uint32_t word) { state.mach ^= state.pc + address + word; };
    s.on_ldtlb = [](Sh4State& state) { state.macl += state.pc; };
    // set_sr() above emptied the budget (SR.BL changed); both builds must run
    // on to where their blocks leave the page, so the budget lasts.
    s.budget = Sh4State::kFullBudget;
}

std::uint32_t digest(std::uint32_t hash, std::uint32_t value) {
    for (int i = 0; i < 4; ++i, value >>= 8) hash = (hash ^ (value & 0xFFu)) * 16777619u;
    return hash;
}

std::uint32_t stateDigest(const Sh4State& s, Sh4Bus& bus) {
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t r : s.r) hash = digest(hash, r);
    for (std::uint32_t r : s.rbank) hash = digest(hash, r);
    for (std::uint32_t f : s.fr) hash = digest(hash, f);
    for (std::uint32_t f : s.xf) hash = digest(hash, f);
    for (std::uint32_t v : {s.pr, s.mach, s.macl, s.gbr, s.vbr, s.ssr, s.spc, s.sgr, s.dbr, s.fpul, s.sr, s.fpscr}) {
        hash = digest(hash, v);
    }
    const std::uint8_t* window = bus.ram() + (kWindow & Sh4Bus::kPhysicalMask) - Sh4Bus::kRamBase;
    for (std::uint32_t i = 0; i < kWindowBytes; i += 4) {
        hash = digest(hash, window[i] | window[i + 1] << 8 | window[i + 2] << 16 | std::uint32_t(window[i + 3]) << 24);
    }
    return hash;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stop_path_trace IMAGE\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (image.empty() || image.size() % 2 != 0) {
        std::fprintf(stderr, "stop_path_trace: %s is no image\n", argv[1]);
        return 2;
    }
    const std::uint32_t words = static_cast<std::uint32_t>(image.size() / 2);
    Sh4Bus bus;
    bus.copyIn(kBase, image.data(), image.size());
    Sh4State s;
    for (std::uint32_t position = 0; position < words; ++position) {
        const std::uint32_t near = position + 1u + (position * 7u) % 23u;
        for (const std::uint32_t stop : {kBase + 2u * near, 0u}) {
            prepare(s, position);
            const char* end = "ran";
            try {
                if (!dm::image::runBlock(s, bus, kBase, stop)) end = "no code";
                if (s.pc == stop) end = "stopped";
            } catch (const std::exception& error) {
                std::printf("%u %08x: error %s\n", position, stop, error.what());
                end = "failed";
                const bool stopsInPart = stop != 0 && (stop - kBase) / kPartBytes == position * 2u / kPartBytes;
                if (!stopsInPart) continue;
            }
            std::printf("%u %08x: %s pc %08x t %u digest %08x\n", position, stop, end, s.pc, s.t() ? 1u : 0u,
                        stateDigest(s, bus));
        }
    }
    return 0;
}
