#pragma once
// The emitters: each writes the C++ statements of one family of SH-4
// instructions. Lines that stand for an instruction start with four blanks
// and end with a line feed.
#include "translator/sh4/opcode_table.hpp"
#include "translator/sh4/text_forms.hpp"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace dm::translator {

// Memory access texts; every load and store of the generated code goes
// through the bus. Byte and word loads are sign-extended.
std::string readExpression(unsigned size, std::string_view address);
std::string writeExpression(unsigned size, std::string_view address, std::string_view value);
/// "r[N]": general register N as the generated code names it.
std::string generalRegister(unsigned number);

/// mov.b, mov.w, mov.l in their memory forms and mova; false for anything else.
bool emitMove(std::ostream& os, std::uint16_t w, std::uint32_t offset);
/// The same for a row already looked up; throws "unsupported memory
/// addressing mode" for a move form it does not know.
bool emitMove(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w, std::uint32_t offset);

/// Floating-point instructions and the system-register moves lds, lds.l, sts,
/// sts.l; false for anything else.
bool emitFpu(std::ostream& os, std::uint16_t w);
/// The same for a row already looked up; throws "unsupported fmov form" and
/// "unsupported system register" where the word does not fit the row.
bool emitFpu(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w);

/// Integer instructions not written by emitInstruction itself, plus the
/// control-register moves, the cache hooks, ldtlb and a sleep in a delay slot,
/// for the row that w was looked up in.
bool emitAlu(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w, std::uint32_t offset);

/// One optional runtime hook call for the instruction at offset.
void emitHandlerCall(std::ostream& os, std::string_view handler, std::uint32_t offset, std::string_view args);

/// The register that a control-register move names ("sr", "s.gbr", ...), or
/// an empty text. lowBits: 2 for stc, 3 for stc.l, 14 for ldc, 7 for ldc.l.
std::string controlRegisterName(std::uint16_t w, unsigned lowBits);

/// ldc, ldc.l, stc, stc.l; false for anything else.
bool emitControlRegisterMove(std::ostream& os, std::uint16_t w);
/// The same for a row already looked up; throws "unsupported control
/// register" when the word names none.
bool emitControlRegisterMove(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w);

class PageRows;
enum class Frame : std::uint8_t;

/// What a transfer sequence needs besides the part file's stream.
struct TransferContext {
    std::ostream& part;
    /// The decoded page that holds the transfer and its slot.
    const PageRows& rows;
    std::size_t position;
    Frame frame;
};

/// The branch, jump or return at the context's position, its delay slot
/// included; the slot must already be known to be valid. In the specified
/// frame every transfer stores s.pc and T and returns. In the fast frame a
/// branch by a constant displacement goes on to a labelled position of its
/// page by goto, and a conditional branch without a slot falls through to
/// the next case when not taken.
void emitTransfer(const TransferContext& context);

/// trapa and sleep outside a delay slot: hand control to the runtime.
void emitTrap(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w, std::uint32_t offset);

} // namespace dm::translator
