#pragma once
// The graphics chip's tile accelerator: it takes the parameters a program
// sends to the polygon FIFO (ta_fifo.hpp), writes each polygon's ISP/TSP
// parameters to video RAM from TA_ISP_BASE and bins it into the object
// list of every 32x32 tile it touches, from TA_OL_BASE, for the renderer
// to read (formats in ta_parameters.hpp). The end of each list raises that
// list's event a little later. Bad input is stored as far as it goes and
// logged once per kind.
//
// The machine wires it so: TaFifo hands it every word of the polygon FIFO
// (push), PvrCore (attach) passes on the writes of TA_LIST_INIT, TA_LIST_CONT
// and SOFTRESET and answers TA_NEXT_OPB and TA_ISP_CURRENT from it; the other
// TA registers stay in PvrCore's register file, read at the list init.
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/pvr/ta_lists.hpp"
#include "dreamcast/pvr/ta_parameters.hpp"
#include "dreamcast/pvr/ta_vertex.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace dm::dreamcast {

class TileAccelerator {
public:
    /// The graphics chip's registers the TA reads (offsets from 0x005F8000).
    static constexpr std::uint32_t kShadowScale = 0x074;
    static constexpr std::uint32_t kOlBase = 0x124;
    static constexpr std::uint32_t kIspBase = 0x128;
    static constexpr std::uint32_t kOlLimit = 0x12C;
    static constexpr std::uint32_t kIspLimit = 0x130;
    static constexpr std::uint32_t kNextOpb = 0x134;
    static constexpr std::uint32_t kIspCurrent = 0x138;
    static constexpr std::uint32_t kGlobalTileClip = 0x13C;
    static constexpr std::uint32_t kAllocCtrl = 0x140;
    static constexpr std::uint32_t kListInit = 0x144;
    static constexpr std::uint32_t kListContinue = 0x160;
    static constexpr std::uint32_t kNextOpbInit = 0x164;
    /// A list's end event comes this long after its end-of-list parameter.
    static constexpr Cycles kListDoneCycles = 400;

    enum class Fault : unsigned {
        VertexWithoutHeader,
        UnknownParameter,
        IspFull,
        OutOfBlocks,
        EndWithoutList,
        Count,
    };

    /// `registers` is the graphics chip's register file.
    TileAccelerator(VideoRam& vram, Scheduler& scheduler, SystemAsic& asic, const RegisterFile& registers,
                    std::function<void(const std::string&)> log);

    /// One 4-byte word written to the polygon FIFO.
    void push(std::uint32_t word) {
        const unsigned n = count_; // a local: the store below may not alias it
        words_[n] = word;
        count_ = n + 1;
        if (n == 7) {
            if (!wantsLong()) parameter();
        } else if (n == 15) {
            parameter();
        }
    }

    /// TA_LIST_INIT with bit 31: a new list set from the registers.
    void listInit();
    /// TA_LIST_CONT with bit 31: the next header opens a list again, whose
    /// entries go on after those its tiles hold.
    void listContinue();
    /// SOFTRESET bit 0: a parameter half taken is dropped and no list is open.
    void reset() { listContinue(); }

    std::uint32_t ispCurrent() const { return ispCurrent_; }
    /// The byte address of the next extra object pointer block; TA_NEXT_OPB
    /// reads it in words (this over 4).
    std::uint32_t nextBlock() const { return lists_.nextBlock(); }
    /// Parameters taken so far, and each list type's ends.
    std::uint64_t parameters() const { return parameters_; }
    std::uint64_t listEnds(ta::ListType list) const { return listEnds_[static_cast<unsigned>(list)]; }
    /// How often `fault` has happened.
    std::uint64_t faults(Fault fault) const { return faults_[static_cast<unsigned>(fault)]; }
    const ta::ObjectLists& lists() const { return lists_; }

private:
    enum class Kind { None, Polygon, Sprite, Modifier };

    /// A vertex as it goes to video RAM: x, y, z and its word sets.
    struct Vertex {
        float x = 0, y = 0;
        std::array<std::uint32_t, ta::kMostVertexWords> words{};
    };

    bool wantsLong() const;
    void parameter();
    void fault(Fault fault);
    bool openList(ta::Pcw pcw);
    void endList();
    void finishStrip();
    void polygonHeader(const std::uint32_t* w);
    void modifierHeader(const std::uint32_t* w);
    void spriteHeader(const std::uint32_t* w);
    void userClip(const std::uint32_t* w);
    void objectListSet(const std::uint32_t* w);
    void polygonVertex(const std::uint32_t* w);
    void spriteVertex(const std::uint32_t* w);
    void modifierVertex(const std::uint32_t* w);

    void setContext(std::uint32_t isp, std::uint32_t tsp0, std::uint32_t tcw0, std::uint32_t tsp1, std::uint32_t tcw1);
    std::uint32_t vertexWords() const { return format_.words(); }
    /// Reserves `words` of ISP parameter space, giving its address.
    bool reserve(std::uint32_t words, std::uint32_t& address);
    void store(std::uint32_t address, const std::uint32_t* words, std::uint32_t count);
    bool startStripBlock(bool continuing);
    void stripVertex(const Vertex& v, bool endOfStrip);
    void binStrip();
    void binTriangle();
    /// The tiles a box touches, within the tile clip and the user clip.
    ta::TileRect tilesOf(float minX, float maxX, float minY, float maxY) const;
    bool tileWanted(int x, int y) const;
    void binArray(const ta::TileRect& rect, std::uint32_t tag, std::uint32_t tail, std::uint32_t words);
    std::uint32_t tail(std::uint32_t address, bool shadow, std::uint32_t skip) const;

    VideoRam& vram_;
    Scheduler& scheduler_;
    SystemAsic& asic_;
    const RegisterFile& registers_;
    std::function<void(const std::string&)> log_;
    ta::ObjectLists lists_;
    std::array<Scheduler::EventId, ta::kListTypes> listDone_{};

    std::array<std::uint32_t, 16> words_{};
    unsigned count_ = 0;

    std::uint32_t ispBase_ = 0;
    std::uint32_t ispLimit_ = 0;
    std::uint32_t ispCurrent_ = 0;
    int list_ = -1; ///< the open list, or -1

    // The last header.
    Kind kind_ = Kind::None;
    ta::Pcw pcw_{0};
    int vertexType_ = 0;
    ta::VertexFormat format_;
    bool shadow_ = false; ///< the object pointers' shadow bit
    std::array<std::uint32_t, 5> context_{};
    std::uint32_t contextWords_ = 3;
    ta::FaceColours faces_;
    std::uint32_t spriteBase_ = 0, spriteOffset_ = 0; ///< packed ARGB
    std::uint32_t clipMode_ = 0;
    ta::TileRect userClip_{};

    // The strip being binned: its block, its vertices since the block began.
    std::uint32_t stripBlock_ = 0;
    std::array<Vertex, 8> strip_{};
    unsigned stripCount_ = 0;
    bool stripFull_ = false;
    bool stripContinued_ = false; ///< the block repeats a longer strip's vertices
    bool stripDropped_ = false;

    // The modifier volume being sent: the tiles its triangles touched.
    ta::TileRect volume_{};
    bool volumeClosed_ = true;

    std::uint64_t parameters_ = 0;
    std::array<std::uint64_t, ta::kListTypes> listEnds_{};
    std::array<std::uint64_t, static_cast<unsigned>(Fault::Count)> faults_{};
};

} // namespace dm::dreamcast
