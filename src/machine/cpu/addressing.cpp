// The indexed post-byte table. Bits 6..5 of the post-byte name the register
// (X, Y, U, S); below 0x80 the low five bits are a signed offset, above it
// they name the form, bit 4 meaning one more level of indirection through a
// big-endian pointer. Each of the 256 entries is its own handler: the
// register, the form and (for 5-bit offsets) the offset are built in.
#include <utility>

#include "cpu/addressing.h"
#include "cpu/instructions.h"

namespace {

enum class Index { X, Y, U, S };

template <Index R>
inline std::uint32_t& index_register()
{
    if constexpr (R == Index::X) return cpu_state.X;
    else if constexpr (R == Index::Y) return cpu_state.Y;
    else if constexpr (R == Index::U) return cpu_state.U;
    else return cpu_state.S;
}

inline std::uint32_t signed8(std::uint32_t b) { return static_cast<std::uint32_t>(static_cast<std::int8_t>(b)); }

// The forms: each returns the address before indirection and makes the
// register change of its form. PC-relative and extended forms ignore r.
inline std::uint32_t post_increment_1(std::uint32_t& r) { const std::uint32_t a = r; r = (r + 1) & 0xFFFF; return a; }
inline std::uint32_t post_increment_2(std::uint32_t& r) { const std::uint32_t a = r; r = (r + 2) & 0xFFFF; return a; }
inline std::uint32_t pre_decrement_1(std::uint32_t& r) { r = (r - 1) & 0xFFFF; return r; }
inline std::uint32_t pre_decrement_2(std::uint32_t& r) { r = (r - 2) & 0xFFFF; return r; }
inline std::uint32_t no_offset(std::uint32_t& r) { return r; }
inline std::uint32_t b_offset(std::uint32_t& r) { return (r + signed8(cpu_state.B)) & 0xFFFF; }
inline std::uint32_t a_offset(std::uint32_t& r) { return (r + signed8(cpu_state.A)) & 0xFFFF; }
inline std::uint32_t offset_8(std::uint32_t& r) { return (r + signed8(fetch_byte())) & 0xFFFF; }
inline std::uint32_t offset_16(std::uint32_t& r) { return (r + fetch_word()) & 0xFFFF; }
inline std::uint32_t d_offset(std::uint32_t& r) { return (r + (cpu_state.A << 8) + cpu_state.B) & 0xFFFF; }
inline std::uint32_t pc_offset_8(std::uint32_t&)
{
    const std::uint32_t n = signed8(fetch_byte());
    return (cpu_state.PC + n) & 0xFFFF;
}
inline std::uint32_t pc_offset_16(std::uint32_t&)
{
    const std::uint32_t n = fetch_word();
    return (cpu_state.PC + n) & 0xFFFF;
}
inline std::uint32_t extended(std::uint32_t&) { return fetch_word(); }

template <auto Form, Index R, bool Indirect, std::uint32_t Extra>
void indexed()
{
    std::uint32_t address = Form(index_register<R>());
    if constexpr (Indirect)
        address = read_word(address);
    cpu_state.effective_address = address;
    frame_cycles += Extra;
}

template <Index R, int Offset>
void offset_5()
{
    cpu_state.effective_address = (index_register<R>() + Offset) & 0xFFFF;
    frame_cycles += 1;
}

// The nine unused forms: the instruction works on 0x0000, no extra cycle.
void illegal_post_byte()
{
    cpu_state.effective_address = 0;
}

// Post-bytes 0x80..0x9F of one register, bits 4..0 in order.
template <Index R>
constexpr std::array<Handler, 32> forms = {
    indexed<post_increment_1, R, false, 2>,  // 00 ,R+
    indexed<post_increment_2, R, false, 3>,  // 01 ,R++
    indexed<pre_decrement_1, R, false, 2>,   // 02 ,-R
    indexed<pre_decrement_2, R, false, 3>,   // 03 ,--R
    indexed<no_offset, R, false, 0>,         // 04 ,R
    indexed<b_offset, R, false, 1>,          // 05 B,R
    indexed<a_offset, R, false, 1>,          // 06 A,R
    illegal_post_byte,                       // 07
    indexed<offset_8, R, false, 1>,          // 08 n8,R
    indexed<offset_16, R, false, 4>,         // 09 n16,R
    illegal_post_byte,                       // 0A
    indexed<d_offset, R, false, 4>,          // 0B D,R
    indexed<pc_offset_8, R, false, 1>,       // 0C n8,PCR
    indexed<pc_offset_16, R, false, 5>,      // 0D n16,PCR
    illegal_post_byte,                       // 0E
    illegal_post_byte,                       // 0F
    illegal_post_byte,                       // 10 ([,R+] does not exist)
    indexed<post_increment_2, R, true, 6>,   // 11 [,R++]
    illegal_post_byte,                       // 12 ([,-R] does not exist)
    indexed<pre_decrement_2, R, true, 6>,    // 13 [,--R]
    indexed<no_offset, R, true, 3>,          // 14 [,R]
    indexed<b_offset, R, true, 4>,           // 15 [B,R]
    indexed<a_offset, R, true, 4>,           // 16 [A,R]
    illegal_post_byte,                       // 17
    indexed<offset_8, R, true, 4>,           // 18 [n8,R]
    indexed<offset_16, R, true, 7>,          // 19 [n16,R]
    illegal_post_byte,                       // 1A
    indexed<d_offset, R, true, 7>,           // 1B [D,R]
    indexed<pc_offset_8, R, true, 4>,        // 1C [n8,PCR]
    indexed<pc_offset_16, R, true, 8>,       // 1D [n16,PCR]
    illegal_post_byte,                       // 1E
    indexed<extended, R, true, 5>,           // 1F [n16]
};

// Post-bytes 0x00..0x1F of one register: offsets 0..15, then -16..-1.
template <Index R, int... I>
constexpr std::array<Handler, 32> make_offsets(std::integer_sequence<int, I...>)
{
    return {offset_5<R, (I < 16 ? I : I - 32)>...};
}

template <Index R>
constexpr std::array<Handler, 32> offsets = make_offsets<R>(std::make_integer_sequence<int, 32>{});

template <Index R>
void install_register(std::uint32_t bits)
{
    for (std::uint32_t i = 0; i < 32; ++i) {
        indexed_table[bits | i] = offsets<R>[i];
        indexed_table[0x80 | bits | i] = forms<R>[i];
    }
}

}  // namespace

void build_indexed_table()
{
    install_register<Index::X>(0x00);
    install_register<Index::Y>(0x20);
    install_register<Index::U>(0x40);
    install_register<Index::S>(0x60);
}
