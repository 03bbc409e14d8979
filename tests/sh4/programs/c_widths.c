/* Stores of one width into bytes that a load of another width reads, within
   one function, as unions, byte-wise fills, endian swaps and packet builders
   do: a word written whole and then a byte or a half-word of it, the word
   read back; bytes or half-words filled one by one and read as a word; a
   word read as its bytes right after it was stored. Every result is printed,
   and each case is a function of its own that the compiler may keep in
   registers, so that a runtime which lets a wide load pass a narrow store
   prints the old value. */
#include "sys.h"

union Cell {
    u32 word;
    u16 half[2];
    u8 byte[4];
};

__attribute__((noinline)) static u32 byte_into_word(int which, u32 value) {
    union Cell c;
    c.word = value;
    c.byte[which] = 0;
    return c.word;
}

__attribute__((noinline)) static u32 half_into_word(int which, u32 value) {
    union Cell c;
    c.word = value;
    c.half[which] = 0x1234;
    return c.word;
}

__attribute__((noinline)) static u32 bytes_then_word(u8 a, u8 b, u8 c, u8 d) {
    union Cell cell;
    cell.byte[0] = a;
    cell.byte[1] = b;
    cell.byte[2] = c;
    cell.byte[3] = d;
    return cell.word;
}

__attribute__((noinline)) static u32 halves_then_word(u16 low, u16 high) {
    union Cell cell;
    cell.half[0] = low;
    cell.half[1] = high;
    return cell.word;
}

__attribute__((noinline)) static u32 word_then_bytes(u32 value) {
    union Cell c;
    c.word = value;
    return (u32)c.byte[0] << 24 | (u32)c.byte[1] << 16 | (u32)c.byte[2] << 8 | c.byte[3];
}

__attribute__((noinline)) static u32 word_then_half(u32 value, int which) {
    union Cell c;
    c.word = value;
    return c.half[which];
}

/* Through pointers into a static buffer, as a packet builder writes fields. */
static u32 packet[4];

__attribute__((noinline)) static u32 packet_fields(u32* p, u8 kind, u16 length) {
    p[0] = 0xFFFFFFFFu;
    ((u8*)p)[1] = kind;
    ((u16*)p)[1] = length;
    u32 first = p[0];
    p[1] = first;
    ((u8*)p)[7] = 0;
    return first ^ p[1];
}

/* A swap through a byte view, in place. */
__attribute__((noinline)) static u32 swap_in_place(u32* p) {
    u8* b = (u8*)p;
    u8 t = b[0];
    b[0] = b[3];
    b[3] = t;
    t = b[1];
    b[1] = b[2];
    b[2] = t;
    return *p;
}

/* A byte-wise fill of a word array, read back as words, in one loop body. */
__attribute__((noinline)) static u32 fill_then_sum(u32* words, unsigned count, u8 fill) {
    u32 sum = 0;
    for (unsigned i = 0; i < count; ++i) {
        words[i] = 0x01010101u * i;
        u8* b = (u8*)&words[i];
        b[i & 3] = fill;
        sum += words[i];
    }
    return sum;
}

static u32 area[8];

int main(void) {
    static const u32 values[] = {0xDEADBEEFu, 0x00000000u, 0xFFFFFFFFu, 0x80000001u};
    for (unsigned v = 0; v < COUNT(values); ++v) {
        for (int i = 0; i < 4; ++i) put_label_hex("byte_into_word", byte_into_word(i, values[v]));
        for (int i = 0; i < 2; ++i) put_label_hex("half_into_word", half_into_word(i, values[v]));
        put_label_hex("word_then_bytes", word_then_bytes(values[v]));
        put_label_hex("word_then_half0", word_then_half(values[v], 0));
        put_label_hex("word_then_half1", word_then_half(values[v], 1));
    }
    put_label_hex("bytes_then_word", bytes_then_word(0x11, 0x22, 0x33, 0x44));
    put_label_hex("halves_then_word", halves_then_word(0xBEEF, 0xDEAD));
    put_label_hex("packet_fields", packet_fields(packet, 0x5A, 0x0102));
    put_words("packet", packet, COUNT(packet));
    area[0] = 0x01234567u;
    put_label_hex("swap_in_place", swap_in_place(&area[0]));
    put_label_hex("fill_then_sum", fill_then_sum(area, COUNT(area), 0xEE));
    put_words("area", area, COUNT(area));
    int failed = byte_into_word(0, 0xDEADBEEFu) == 0xDEADBEEFu;
    return failed;
}
