#pragma once
// State and memory bus of the SH-4 runtime, as the translated code sees them.
// The translated sources include this header as "sh4/image.hpp".
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

// Forces inlining of the bus's RAM path into the translated code. Not in a
// build without optimisation (the stop units): there each inlined copy stays
// as written, every access spills its temporaries, and GCC took twice as
// long over a part as with calls.
#if defined(__GNUC__) && !defined(__OPTIMIZE__)
#define ZR_SH4_INLINE inline
#elif defined(__GNUC__)
#define ZR_SH4_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define ZR_SH4_INLINE __forceinline
#else
#define ZR_SH4_INLINE inline
#endif

namespace zr::sh4 {

/// SR bits that the translated code reads and sets by name.
inline constexpr std::uint32_t kSrT = 0x00000001u;
inline constexpr std::uint32_t kSrS = 0x00000002u;
inline constexpr std::uint32_t kSrQ = 0x00000100u;
inline constexpr std::uint32_t kSrM = 0x00000200u;
inline constexpr std::uint32_t kSrImask = 0x000000F0u;
inline constexpr std::uint32_t kSrBl = 0x10000000u;
inline constexpr std::uint32_t kSrRb = 0x20000000u;
inline constexpr std::uint32_t kSrMd = 0x40000000u;
/// The SR bits that exist on the SH-4 (T, S, IMASK, Q, M, FD, BL, RB, MD).
inline constexpr std::uint32_t kSrWritable = 0x700083F3u;

/// FPSCR mode bits.
inline constexpr std::uint32_t kFpscrRm = 0x00000003u;
inline constexpr std::uint32_t kFpscrDn = 0x00040000u;
inline constexpr std::uint32_t kFpscrPr = 0x00080000u;
inline constexpr std::uint32_t kFpscrSz = 0x00100000u;
inline constexpr std::uint32_t kFpscrFr = 0x00200000u;
/// The FPSCR bits that exist on the SH-4.
inline constexpr std::uint32_t kFpscrWritable = 0x003FFFFFu;

struct Sh4State;

/// trapa: called with the state and the trap number; must move s.pc.
using TrapaHandler = std::function<void(Sh4State&, std::uint32_t)>;
/// sleep and ldtlb: called with the state only.
using StateHandler = std::function<void(Sh4State&)>;
/// pref, ocbi, ocbp, ocbwb: called with the state, the address in Rn and the
/// whole instruction word.
using CacheHandler = std::function<void(Sh4State&, std::uint32_t, std::uint32_t)>;

/// The processor state. The translated code keeps T in a local while it runs
/// straight-line code and stores it back with set_t() at every exit.
///
/// The register files are plain arrays: the translated code indexes them on
/// almost every line, and std::array's operator[] is a call to resolve and,
/// in the stop units (built without optimisation), a call to make, on each
/// of them. Plain arrays took a seventh off a stop unit's compile time with
/// GCC.
struct Sh4State {
    std::uint32_t r[16]{};
    std::uint32_t pc = 0;
    std::uint32_t pr = 0;
    std::uint32_t mach = 0;
    std::uint32_t macl = 0;
    std::uint32_t gbr = 0;
    std::uint32_t vbr = 0;
    std::uint32_t ssr = 0;
    std::uint32_t spc = 0;
    std::uint32_t sgr = 0;
    std::uint32_t dbr = 0;
    std::uint32_t fpul = 0;
    /// R0_BANK to R7_BANK of the bank that is not selected: set_sr() swaps
    /// them with r[0..7] whenever SR.MD and SR.RB change the selection.
    std::uint32_t rbank[8]{};
    /// FR0 to FR15 of the selected floating-point bank, as raw bits (DRn is
    /// fr[n] high word, fr[n + 1] low word).
    std::uint32_t fr[16]{};
    /// XF0 to XF15, the other bank; set_fpscr() swaps the banks when FPSCR.FR
    /// changes.
    std::uint32_t xf[16]{};
    /// Read directly; written only through set_sr() and set_sr_bit().
    std::uint32_t sr = 0x700000F0u;
    /// Read directly; written only through set_fpscr().
    std::uint32_t fpscr = 0x00040001u;

    TrapaHandler on_trapa;
    StateHandler on_sleep;
    CacheHandler on_cache;
    StateHandler on_ldtlb;

    /// Set by a handler (for example the exit system call) to end run().
    bool halted = false;
    /// Blocks left before the loops around the translated code hand control
    /// back to the runner (runner.hpp), which lets the machine beside the CPU
    /// move its clock and take interrupts there. Each block takes one; the
    /// runner arms it again. set_sr() empties it when SR.IMASK or SR.BL
    /// change, so that an interrupt they unmask is taken after that block.
    std::int32_t budget = kFullBudget;
    static constexpr std::int32_t kFullBudget = 0x7FFFFFFF;
    /// What set_sr() took out of the budget when it emptied it, so that the
    /// runner can still tell how many blocks ran: armed - budget - unspent.
    std::int32_t unspent = 0;

    bool t() const { return (sr & kSrT) != 0; }
    void set_t(bool value) { set_sr_bit(kSrT, value); }
    void set_sr_bit(std::uint32_t mask, bool value) { sr = value ? (sr | mask) : (sr & ~mask); }
    /// Replaces SR; the runtime applies what follows from the new value.
    void set_sr(std::uint32_t value);
    /// Replaces FPSCR; the runtime applies mode changes (register banks).
    void set_fpscr(std::uint32_t value);
};

/// An access outside the mapped memory, or one that is not aligned to its
/// size (an address error on the SH-4): names the address, the size and the
/// direction.
class BusError : public std::runtime_error {
public:
    BusError(std::uint32_t address, unsigned bytes, bool write);
    /// Raises the error that fits an access that failed the fast path.
    [[noreturn]] static void raise(std::uint32_t address, unsigned bytes, bool write);
    std::uint32_t address() const { return address_; }
    unsigned bytes() const { return bytes_; }
    bool write() const { return write_; }

private:
    std::uint32_t address_;
    unsigned bytes_;
    bool write_;
};


/// What lies on the bus beside main RAM: the machine's devices, which the
/// bus hands every aligned access that is not main RAM.
class BusDevices {
public:
    virtual ~BusDevices() = default;
    /// An access of 1, 2 or 4 bytes, aligned to its size.
    virtual std::uint32_t read(std::uint32_t address, unsigned bytes) = 0;
    virtual void write(std::uint32_t address, unsigned bytes, std::uint32_t value) = 0;
};

/// The memory seen by the translated code. Every load and store of the
/// translated program goes through these members.
///
/// Main RAM is 16 MiB at physical 0x0C000000, little-endian, repeated
/// through the whole of area 3 (0x0C000000 to 0x0FFFFFFF) and reached through
/// the P0 to P3 mirrors (the top three address bits are ignored below
/// 0xE0000000), so 0x0C010000, 0x8C010000, 0xAC010000 and 0x8D010000 are the
/// same byte. RAM accesses take the inline path. Every other address goes
/// to the attached devices, or raises BusError when there are none; an
/// access whose address is not a multiple of its size raises BusError.
class Sh4Bus {
public:
    static constexpr std::uint32_t kRamBase = 0x0C000000u;
    static constexpr std::uint32_t kRamSize = 0x01000000u;
    /// The physical address bits, which the P0 to P3 mirrors share.
    static constexpr std::uint32_t kPhysicalMask = 0x1FFFFFFFu;
    /// The bits of a physical address that name its area (area 3 is RAM).
    static constexpr std::uint32_t kAreaMask = 0x1C000000u;
    /// P4 and above: no mirror of the physical address space.
    static constexpr std::uint32_t kP4Base = 0xE0000000u;

    Sh4Bus();
    Sh4Bus(const Sh4Bus&) = delete;
    Sh4Bus& operator=(const Sh4Bus&) = delete;
    Sh4Bus(Sh4Bus&&) noexcept = default;
    Sh4Bus& operator=(Sh4Bus&&) noexcept = default;

    // Always inlined: in a function as large as a translated part, Clang
    // otherwise leaves these as calls.
    ZR_SH4_INLINE std::uint8_t read8(std::uint32_t address) { return load<std::uint8_t>(address); }
    ZR_SH4_INLINE std::uint16_t read16(std::uint32_t address) { return load<std::uint16_t>(address); }
    ZR_SH4_INLINE std::uint32_t read32(std::uint32_t address) { return load<std::uint32_t>(address); }
    ZR_SH4_INLINE void write8(std::uint32_t address, std::uint8_t value) { store(address, value); }
    ZR_SH4_INLINE void write16(std::uint32_t address, std::uint16_t value) { store(address, value); }
    ZR_SH4_INLINE void write32(std::uint32_t address, std::uint32_t value) { store(address, value); }

    /// Hands the accesses that are not main RAM to `devices` (null: none,
    /// they raise BusError), which must outlive the bus's use.
    void attach(BusDevices* devices) { devices_ = devices; }

    /// Copies bytes into RAM at an SH-4 address (any mirror); raises BusError
    /// when they do not fit.
    void copyIn(std::uint32_t address, const void* data, std::size_t size);
    /// Offset into RAM of size bytes at address, or -1 when they are not RAM
    /// or run past the end of the 16 MiB that address lies in.
    static std::int64_t ramOffset(std::uint32_t address, std::uint32_t size) {
        if (address >= kP4Base || (address & kAreaMask) != kRamBase) return -1;
        const std::uint32_t offset = address & (kRamSize - 1);
        if (offset > kRamSize - size) return -1;
        return offset;
    }
    /// As ramOffset, and -1 as well when address is not a multiple of size
    /// (a power of two). One test covers both: the area bits and the
    /// alignment bits together must read as area 3 with no bit of the
    /// alignment set.
    ZR_SH4_INLINE static std::int64_t alignedRamOffset(std::uint32_t address, std::uint32_t size) {
        if (((address & (kAreaMask | (size - 1))) != kRamBase) | (address >= kP4Base)) return -1;
        return address & (kRamSize - 1);
    }
    /// The 16 MiB of RAM. Code outside the bus reads and writes it bytewise
    /// or with memcpy, as the bus does; a wider typed access could be
    /// reordered against the bus's own.
    std::uint8_t* ram() { return ram_.get(); }

private:
    // Every width goes through memcpy, which the compilers turn into one
    // move. memcpy may alias any object, so a narrow store and a wider load
    // of the same bytes keep their program order; typed accesses of
    // different widths would not (the compiler may take a byte store and a
    // word load as unable to touch the same memory, and move or drop them).
    // The price is that a guest store may also alias the guest registers,
    // which the compiler then reloads after it: measured, a fifth off GCC's
    // run speed on store-heavy code and nothing with Clang; restricted
    // references to the state and the bus in the page loops did not change
    // a byte of either compiler's code.
    template <typename T>
    ZR_SH4_INLINE T load(std::uint32_t address) {
        static_assert(std::endian::native == std::endian::little);
        const std::int64_t offset = alignedRamOffset(address, sizeof(T));
        if (offset < 0) [[unlikely]] return static_cast<T>(slowRead(address, sizeof(T)));
        T value;
        std::memcpy(&value, ram_.get() + offset, sizeof(T));
        return value;
    }
    template <typename T>
    ZR_SH4_INLINE void store(std::uint32_t address, T value) {
        const std::int64_t offset = alignedRamOffset(address, sizeof(T));
        if (offset < 0) [[unlikely]] return slowWrite(address, sizeof(T), value);
        std::memcpy(ram_.get() + offset, &value, sizeof(T));
    }

    /// The accesses that are not main RAM: to the devices, or BusError.
    std::uint32_t slowRead(std::uint32_t address, unsigned bytes);
    void slowWrite(std::uint32_t address, unsigned bytes, std::uint32_t value);

    struct FreeRam {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, FreeRam> ram_;
    BusDevices* devices_ = nullptr;
};

} // namespace zr::sh4

namespace dm::image {

/// The entry into the translated code (defined in the generated dispatch.cpp):
/// runs from s.pc for an image mapped at base, stopping before stopBefore.
/// Returns false, having done nothing, when s.pc is not inside the image.
bool runBlock(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, std::uint32_t base, std::uint32_t stopBefore);

} // namespace dm::image
