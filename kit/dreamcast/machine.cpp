/*
 * Builds the console from its devices, connects them to the CPU's bus and interrupt controller,
 * and keeps the CPU and the event clock in step. After boot(), the work goes in turns: arm()
 * grants the CPU a budget of blocks, translated code spends it, and between() moves the clock,
 * then halts the CPU or takes an interrupt and arms again. sleep() instead moves the clock from
 * event to event itself. The CPU's budget and unspent counts and armed_ together tell how many
 * blocks have run, so they must change together. Device callbacks only set flags to end the run;
 * between() acts on them.
 */
#include "dreamcast/machine.hpp"

#include "dreamcast/aica/aica.hpp"
#include "dreamcast/aica/aica_rtc.hpp"
#include "dreamcast/holly/g1_bus.hpp"
#include "dreamcast/holly/g2_dma.hpp"
#include "dreamcast/holly/maple.hpp"
#include "dreamcast/holly/maple_vmu.hpp"
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/memory_map.hpp"
#include "dreamcast/pvr/pvr_core.hpp"
#include "dreamcast/pvr/renderer.hpp"
#include "dreamcast/pvr/scanout.hpp"
#include "dreamcast/pvr/scene_capture.hpp"
#include "dreamcast/pvr/ta.hpp"
#include "dreamcast/pvr/ta_fifo.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/pvr/yuv_converter.hpp"
#include "dreamcast/scheduler.hpp"
#include "dreamcast/sh4/bsc.hpp"
#include "dreamcast/sh4/ccn.hpp"
#include "dreamcast/sh4/cpg.hpp"
#include "dreamcast/sh4/dmac.hpp"
#include "dreamcast/sh4/intc.hpp"
#include "dreamcast/sh4/operand_cache_ram.hpp"
#include "dreamcast/sh4/perf_counters.hpp"
#include "dreamcast/sh4/scif.hpp"
#include "dreamcast/sh4/store_queues.hpp"
#include "dreamcast/sh4/tmu.hpp"
#include "sh4/exceptions.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace dm::dreamcast {
namespace {

using zr::sh4::Sh4State;

/// In deterministic time each block the CPU runs counts as this many cycles
/// (the SH-4 runs a few instructions a block, about one a cycle).
constexpr Cycles kCyclesPerBlock = 8;
/// The most blocks between two turns of the machine, whatever comes next.
constexpr std::int32_t kMostBlocks = 1 << 20;
/// In real time the machine looks at the host's clock this often (a few
/// microseconds of translated code), so that events are late by no more.
constexpr std::int32_t kRealTimeBlocks = 2048;
/// A host wait is cut into slices this long, to answer stop requests.
constexpr auto kLongestWait = std::chrono::milliseconds(20);

/// IRL levels of the system ASIC's three interrupt outputs.
/// The DMA controller's registers the boot ROM sets.
constexpr std::uint32_t kDmaChannel2Control = 0xFFA0002Cu;
constexpr std::uint32_t kDmaOperation = 0xFFA00040u;

// Paired by index with kAsicIntevt: level 6 reports 0x320, level 4 reports 0x360 and level 2
// reports 0x3A0.
constexpr unsigned kAsicLevels[] = {6, 4, 2};
constexpr std::uint32_t kAsicIntevt[] = {0x320, 0x360, 0x3A0};

} // namespace

/// Every device, in the order they depend on each other.
struct Machine::Devices {
    // Members are built in the order they are declared below, whatever the order of this list. The
    // constructor reads the machine's host_ and mode_, so both must be set before it runs, and
    // devices_ is not yet set while it does. Optional host callbacks are tested before use here,
    // but log and serial are called without a test. Deterministic time also starts the AICA's
    // clock at a fixed value, so that a run does not depend on the host's date.
    Devices(Machine& machine, const Disc& disc)
        : map([&machine](const std::string& line) { machine.host_.log(line); }, cpu), hollyPage(map), dmac(bus),
          asic(dmac), maple(bus, scheduler, asic, [&machine](const std::string& line) { machine.host_.log(line); }),
          controller([&machine] { return machine.host_.controller ? machine.host_.controller() : ControllerState{}; }),
          secondController([&machine] {
              return machine.host_.secondController ? machine.host_.secondController() : ControllerState{};
          }),
          vmu(machine.host_.loadCard ? machine.host_.loadCard() : vmu::formattedCard(),
              {machine.host_.saveCard, machine.host_.cardScreen}),
          renderer(vram, [&machine](const std::string& line) { machine.host_.log(line); }),
          pvr(scheduler, asic,
              {[this, &machine] { onVblank(machine); }, {}, [this] { yuv.restart(); },
               [this, &machine] { startRender(machine); }}),
          yuv(vram, pvr, [this] { asic.raise(HollyEvent::YuvDone); }),
          tileAccelerator(vram, scheduler, asic, pvr, [&machine](const std::string& line) { machine.host_.log(line); }),
          ta(vram, asic, tileAccelerator),
          sceneCapture(vram, [&machine](const std::string& line) { machine.host_.log(line); }),
          aica(scheduler, asic, [&machine](const std::string& line) { machine.host_.log(line); }),
          rtc(scheduler, machine.mode_ == TimeMode::Deterministic ? AicaRtc::kFixedStart : AicaRtc::hostSeconds()),
          perf(scheduler), ccn(perf), storeQueues(ccn, bus), cpg(scheduler, [&machine] { machine.watchdogReset(); }),
          tmu(scheduler), scif([&machine](std::uint8_t byte) { machine.host_.serial(byte); }),
          gdrom(disc, scheduler, [this] { asic.raise(HollyEvent::GdromDmaDone); }), bootRom(flash, gdrom),
          romDevice(bootRom.rom(), BootRom::kRomSize - 1, true), flashDevice(flash.bytes(), Flash::kSize - 1, true) {
        // tileAccelerator takes pvr in its constructor, so the link back can be made only now that
        // both exist.
        pvr.attach(tileAccelerator);
        ta.setYuvConverter(&yuv);
        aica.setCdInput([this](std::int16_t* stereo, std::size_t frames) { gdrom.audio().fill(stereo, frames); });
    }

    // Runs as the video core's vblank callback, possibly in the middle of a clock advance. A host
    // that returns false is therefore only noted in hostEnded_; between() halts the CPU later, and
    // sleep() stops waiting.
    void onVblank(Machine& machine) {
        if (machine.host_.scene) {
            const auto scanout = ScanoutRegisters::read([this](std::uint32_t o) { return pvr.word(o); });
            if (scanoutGeometry(scanout).shown) sceneTargets.shown(scanout.fbRSof1);
        }
        maple.onVblank();
        if (machine.host_.vblank && !machine.host_.vblank()) machine.hostEnded_ = true;
    }

    // Without a scene callback, every render goes to the renderer. With one, the scene is always
    // captured, and the renderer also draws it unless sceneTargets wants the target address;
    // intoVram tells the host which of the two happened.
    void startRender(Machine& machine) {
        const RenderRegisters registers = RenderRegisters::read([this](std::uint32_t o) { return pvr.word(o); });
        if (!machine.host_.scene) return renderer.render(registers);
        const bool intoVram = !sceneTargets.wanted(registers.fbWSof1);
        if (intoVram) renderer.render(registers);
        std::shared_ptr<const Scene> scene = sceneCapture.capture(registers);
        // Must come before the callback below, which moves the scene pointer away and leaves it
        // null.
        sceneTargets.rendered(*scene);
        machine.host_.scene(std::move(scene), intoVram);
    }

    // The order of these members matters: many devices keep references to earlier ones, and some
    // read them while being built, as romDevice does with bootRom.rom(). Moving a member above one
    // it depends on would use an object that does not exist yet. Destruction runs in reverse, so a
    // device goes before what it refers to.
    zr::sh4::Sh4State cpu;
    zr::sh4::Sh4Bus bus;
    Scheduler scheduler;
    MemoryMap map;
    Router hollyPage;
    Flash flash;
    Dmac dmac;
    SystemAsic asic;
    Maple maple;
    MapleController controller;
    MapleController secondController;
    MapleVmu vmu;
    GdromAta gdromAta;
    G1Bus g1;
    G2Dma g2{bus, scheduler, asic};
    RegisterFile pvrInterface{0x400};
    VideoRam vram;
    Renderer renderer;
    PvrCore pvr;
    YuvConverter yuv;
    TileAccelerator tileAccelerator;
    TaFifo ta;
    SceneCapture sceneCapture;
    SceneTargets sceneTargets;
    Aica aica;
    AicaRtc rtc;
    PerfCounters perf;
    Ccn ccn;
    StoreQueues storeQueues;
    RegisterFile ubc{0x40};
    Bsc bsc;
    Cpg cpg;
    RegisterFile onChipRtc{0x40};
    Intc intc;
    Tmu tmu;
    Scif scif;
    Sink cacheArrays;
    OperandCacheRam operandCacheRam;
    GdromServices gdrom;
    BootRom bootRom;
    MemoryDevice romDevice;
    MemoryDevice flashDevice;
};

Machine::Machine(MachineHost host, TimeMode mode, const Disc& disc)
    : host_(std::move(host)), mode_(mode), devices_(std::make_unique<Devices>(*this, disc)) {
    // The devices exist from here on. mapDevices() also reads host_ to decide what to plug in.
    Devices& d = *devices_;
    d.bus.attach(&d.map);
    mapDevices();
    addInterruptSources();
    Sh4State& s = d.cpu;
    s.on_trapa = [this](Sh4State& state, std::uint32_t number) { trap(state, number); };
    s.on_sleep = [this](Sh4State& state) { sleep(state); };
    s.on_cache = [this](Sh4State&, std::uint32_t address, std::uint32_t word) { cacheOperation(address, word); };
    s.on_ldtlb = [](Sh4State&) {}; // the MMU is not modelled: translations are not kept
    // Zero of real time: hostCycles() and waitHostUntil() both measure from this moment.
    start_ = std::chrono::steady_clock::now();
    d.scheduler.setCatchUp([this] { catchUp(); });
    if (host_.audio) d.aica.setOutput(host_.audio);
}

/// The blocks run since the machine's last turn move the clock now, and
/// count from here for the next turn.
void Machine::catchUp() {
    Sh4State& s = devices_->cpu;
    advanceClock(s);
    // Makes what is left the new starting count. With armed_ 100, budget 60 and unspent 10,
    // advanceClock() counts 30 blocks and armed_ becomes 70, so those 30 are not counted again at
    // the next turn.
    armed_ = s.budget + s.unspent;
}

Machine::~Machine() = default;

void Machine::mapDevices() {
    Devices& d = *devices_;
    MemoryMap& map = d.map;
    map.mapPhysical(0x00000000u, BootRom::kRomSize, d.romDevice);
    map.mapPhysical(Flash::kBase, 0x00020000u, d.flashDevice);
    // One physical page holds several devices' registers, so hollyPage passes each access on to
    // the device added for that range.
    map.mapPhysical(0x005F0000u, 0x10000u, d.hollyPage);
    d.hollyPage.add(SystemAsic::kBase, SystemAsic::kSize, d.asic);
    d.hollyPage.add(Maple::kBase, Maple::kSize, d.maple);
    d.maple.plug(0, 0, &d.controller);
    // The memory card sits in the first slot of the controller in port 0, hence the same port and
    // unit 1.
    d.maple.plug(0, 1, &d.vmu);
    // Port 1 stays empty unless the host supplies a second controller, so a program does not find
    // one that nobody can use.
    if (host_.secondController) d.maple.plug(1, 0, &d.secondController);
    d.hollyPage.add(GdromAta::kBase, GdromAta::kSize, d.gdromAta);
    d.hollyPage.add(G1Bus::kBase, G1Bus::kSize, d.g1);
    d.hollyPage.add(G2Dma::kBase, G2Dma::kSize, d.g2);
    d.hollyPage.add(0x005F7C00u, 0x400u, d.pvrInterface);
    d.hollyPage.add(PvrCore::kBase, PvrCore::kSize, d.pvr);
    map.mapPhysical(Aica::kRegisterBase, Aica::kRegisterSize, d.aica);
    map.mapPhysical(AicaRtc::kBase, 0x10000u, d.rtc);
    map.mapPhysical(Aica::kSoundRamBase, Aica::kSoundRamWindow, d.aica.soundRam());
    map.mapPhysical(0x04000000u, 0x04000000u, d.vram);
    map.mapPhysical(0x10000000u, 0x04000000u, d.ta);
    map.mapP4(StoreQueues::kBase, StoreQueues::kSize, d.storeQueues);
    // This range ends at 0xFF000000, just below the on-chip register pages mapped after it.
    map.mapP4(0xF0000000u, 0x0F000000u, d.cacheArrays);
    map.mapP4(Ccn::kBase, 0x10000u, d.ccn);
    map.mapP4(PerfCounters::kBase, 0x10000u, d.perf);
    map.mapP4(0xFF200000u, 0x10000u, d.ubc);
    map.mapP4(Bsc::kBase, 0x10000u, d.bsc);
    map.mapP4(Dmac::kBase, 0x10000u, d.dmac);
    map.mapP4(Cpg::kBase, 0x10000u, d.cpg);
    map.mapP4(0xFFC80000u, 0x10000u, d.onChipRtc);
    map.mapP4(Intc::kBase, 0x10000u, d.intc);
    map.mapP4(Tmu::kBase, 0x10000u, d.tmu);
    map.mapP4(Scif::kBase, 0x10000u, d.scif);
    map.mapOperandCacheRam(d.operandCacheRam);
}

/// In the order the SH-4 ranks sources of one level.
void Machine::addInterruptSources() {
    Devices& d = *devices_;
    Intc& intc = d.intc;
    for (unsigned i = 0; i < 3; ++i) {
        // These levels are fixed by the wiring, so the function returns a constant instead of
        // reading a priority register.
        intc.add({kAsicIntevt[i], [level = kAsicLevels[i]] { return level; },
                  [&d, level = kAsicLevels[i]] { return d.asic.levelPending(level); }});
    }
    for (unsigned n = 0; n < Tmu::kChannels; ++n) {
        // Timer 0 has the top four bits of the first priority register and each later timer the
        // four below: channel 1 reads field 2 and reports 0x420.
        intc.add({0x400u + 0x20u * n, [&intc, n] { return intc.priority(0, 3 - n); },
                  [&d, n] { return d.tmu.interruptPending(n); }});
    }
    intc.add({0x560u, [&intc] { return intc.priority(1, 3); }, [&d] { return d.cpg.intervalPending(); }});
    // All the DMA channels share one priority field, so only the order in which they are added
    // ranks them; the codes step by 0x20, 0x640 then 0x660.
    for (unsigned n = 0; n < Dmac::kChannels; ++n) {
        intc.add({0x640u + 0x20u * n, [&intc] { return intc.priority(2, 2); },
                  [&d, n] { return d.dmac.interruptPending(n); }});
    }
}

zr::sh4::Sh4State& Machine::cpu() { return devices_->cpu; }
zr::sh4::Sh4Bus& Machine::bus() { return devices_->bus; }
std::uint32_t Machine::pc() const { return devices_->cpu.pc; }
const PvrCore& Machine::pvr() const { return devices_->pvr; }
const VideoRam& Machine::videoRam() const { return devices_->vram; }
const MapleVmu& Machine::memoryCard() const { return devices_->vmu; }
std::uint64_t Machine::vblanks() const { return devices_->pvr.vblanks(); }
std::uint64_t Machine::soundSamples() const { return devices_->aica.samples(); }
std::chrono::nanoseconds Machine::soundBusy() const { return devices_->aica.busy(); }
// A watchdog reset counts as an end too, although exitCode() still reports only what the boot ROM
// recorded.
bool Machine::programEnded() const { return devices_->bootRom.ended() || watchdogFired_; }
std::optional<int> Machine::exitCode() const { return devices_->bootRom.exitCode(); }

void Machine::boot(const BootFiles& files) {
    devices_->bootRom.boot(devices_->cpu, devices_->bus, files);
    // The console's boot ROM leaves the DMA controller running, channel 2
    // set for the graphics chip's DMA (increment the source, external
    // request, 32-byte bursts) but idle: programs start their own channels
    // without setting DMAOR again, and wait for channel 2 only once they
    // have started it.
    devices_->bus.write32(kDmaChannel2Control, 0x000012C0u);
    devices_->bus.write32(kDmaOperation, 0x00008201u);
    // Grants the first budget; between() grants the later ones.
    arm(devices_->cpu);
}

// The clock moves first, because the events that fall due may raise the interrupt taken below or
// set the flags tested here. A halted CPU gets no new budget. Only a stop request sets stopped_,
// which sets it apart from an end by the host or the watchdog.
void Machine::between(Sh4State& s) {
    advanceClock(s);
    if (host_.stopRequested && host_.stopRequested()) {
        stopped_ = true;
        s.halted = true;
        return;
    }
    if (hostEnded_ || watchdogFired_) {
        s.halted = true;
        return;
    }
    takeInterrupt(s);
    arm(s);
}

bool Machine::outside(Sh4State& s) { return devices_->bootRom.serve(s, devices_->bus); }

// Returns false, with nothing changed, when exceptions are blocked and no handler can be entered.
// Otherwise TEA and EXPEVT are written before the handler is entered, since it reads them to learn
// the address and whether a read or a write failed. It is entered with s.pc itself, not the pc + 2
// that trap() uses.
bool Machine::fault(Sh4State& s, const zr::sh4::BusError& error) {
    if (zr::sh4::interruptsBlocked(s)) return false;
    Ccn& ccn = devices_->ccn;
    ccn.setWord(Ccn::kTea, error.address());
    ccn.setWord(Ccn::kExpevt, error.write() ? zr::sh4::kExpevtWriteAddressError : zr::sh4::kExpevtReadAddressError);
    zr::sh4::enterHandler(s, s.pc, zr::sh4::kGeneralVector);
    return true;
}

Cycles Machine::hostCycles() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<Cycles>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) * kCpuHz /
           1'000'000'000;
}

void Machine::advanceClock(Sh4State& s) {
    Scheduler& scheduler = devices_->scheduler;
    if (mode_ == TimeMode::Deterministic) {
        // Blocks run are those granted less those left: armed_ 13 with budget 3 and unspent 0
        // gives 10 blocks, or 80 cycles. The lower bound keeps a count larger than armed_ from
        // moving the clock back.
        const std::int64_t blocks = std::max<std::int64_t>(0, std::int64_t{armed_} - s.budget - s.unspent);
        scheduler.advanceTo(scheduler.now() + static_cast<Cycles>(blocks) * kCyclesPerBlock);
    } else {
        // sleep() may have moved the clock past the host's reading, and the maximum keeps it from
        // going back.
        scheduler.advanceTo(std::max(scheduler.now(), hostCycles()));
    }
}

// Makes the same test as takeInterrupt() without entering the handler. The two must agree, or
// sleep() would wake for an interrupt that is then not taken.
bool Machine::interruptWaiting(const Sh4State& s) const {
    return !zr::sh4::interruptsBlocked(s) && devices_->intc.highest(zr::sh4::interruptMask(s)).has_value();
}

void Machine::takeInterrupt(Sh4State& s) {
    if (zr::sh4::interruptsBlocked(s)) return;
    const std::optional<TakenInterrupt> taken = devices_->intc.highest(zr::sh4::interruptMask(s));
    if (!taken) return;
    // The handlers of all interrupts share one vector and tell the sources apart by INTEVT, so it
    // is set first. The request itself is not withdrawn here: an ASIC event keeps asking until the
    // program clears its status bit or masks it.
    devices_->ccn.setWord(Ccn::kIntevt, taken->intevt);
    zr::sh4::enterHandler(s, s.pc, zr::sh4::kInterruptVector);
}

void Machine::arm(Sh4State& s) {
    const Scheduler& scheduler = devices_->scheduler;
    std::int32_t blocks = kRealTimeBlocks;
    if (mode_ == TimeMode::Deterministic) {
        const Cycles next = scheduler.next();
        // With no event ahead, or one already due, the CPU gets a single block before the next
        // turn. This also keeps kNever out of the sum below.
        const Cycles ahead = next == kNever || next <= scheduler.now() ? kCyclesPerBlock : next - scheduler.now();
        // Rounds up so that the event is due when the budget is spent: 100 cycles ahead give 13
        // blocks, or 104 cycles. The upper limit also makes the result fit 32 bits.
        blocks = static_cast<std::int32_t>(
            std::clamp<Cycles>((ahead + kCyclesPerBlock - 1) / kCyclesPerBlock, 1, kMostBlocks));
    }
    // armed_ keeps the full grant, from which advanceClock() later subtracts what is left.
    s.budget = armed_ = blocks;
    s.unspent = 0;
}

/// trapa: TRA and EXPEVT, then the general exception handler, which returns
/// after the trapa.
void Machine::trap(Sh4State& s, std::uint32_t number) {
    // TRA holds the trap number times four, so trapa #3 stores 12. An SH-4 instruction is two
    // bytes long, hence pc + 2 below.
    devices_->ccn.setWord(Ccn::kTra, number << 2);
    devices_->ccn.setWord(Ccn::kExpevt, zr::sh4::kExpevtTrapa);
    zr::sh4::enterHandler(s, s.pc + 2, zr::sh4::kGeneralVector);
}

/// sleep: the clock runs on to the next event until an interrupt the CPU
/// takes is asking (in real time, the host waits that long). The translated
/// code then goes on after the sleep, where the runner takes the interrupt.
void Machine::sleep(Sh4State& s) {
    Scheduler& scheduler = devices_->scheduler;
    advanceClock(s);
    // Starts a fresh count, so that a catch-up during the events below does not add the blocks
    // just counted a second time.
    arm(s);
    // Tested before any wait, so an interrupt that is already asking ends the sleep at once. The
    // breaks below only leave the loop; between() then halts the CPU.
    while (!interruptWaiting(s)) {
        if (host_.stopRequested && host_.stopRequested()) break;
        if (hostEnded_ || watchdogFired_) break;
        const Cycles next = scheduler.next();
        // With no event left, nothing in this loop could raise an interrupt, and it would never
        // end.
        if (next == kNever) throw std::runtime_error("the program sleeps and no interrupt can come");
        if (mode_ == TimeMode::RealTime) waitHostUntil(next);
        // Deterministic time lands exactly on the event. Real time takes the host's clock if that
        // is later, but never less than the event's time, so each pass reaches the event even when
        // a stop request cut the wait short.
        scheduler.advanceTo(std::max(next, mode_ == TimeMode::RealTime ? hostCycles() : next));
    }
    // A zero budget ends the CPU's turn so that between() runs next. With armed_ zero as well,
    // that turn adds no cycles to the time already slept.
    s.budget = 0;
    armed_ = 0;
    s.unspent = 0;
}

void Machine::waitHostUntil(Cycles cycles) {
    const auto due = start_ + std::chrono::nanoseconds(static_cast<std::int64_t>(cycles * 1'000'000'000 / kCpuHz));
    // Waits at most kLongestWait at a time and asks about a stop before each slice, so it can
    // return before the time is due.
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= due || (host_.stopRequested && host_.stopRequested())) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(due - now, kLongestWait));
    }
}

/// pref sends a store queue out; the cache's other operations change nothing
/// the machine keeps.
void Machine::cacheOperation(std::uint32_t address, std::uint32_t word) {
    // The mask drops the register number in bits 11-8, so pref on any register matches: 0x0483,
    // pref @r4, becomes 0x0083.
    if ((word & 0xF0FFu) == 0x0083u) devices_->storeQueues.prefetch(address);
}

// Called from the clock generator's callback, so it only sets the flag; between() halts the CPU at
// its next turn.
void Machine::watchdogReset() {
    watchdogFired_ = true;
    host_.log("the watchdog timer reset the console");
}

} // namespace dm::dreamcast
