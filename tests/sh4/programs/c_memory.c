/* Memory access as compiled code does it: byte, half-word and word arrays,
   post-increment copy loops, overlapping moves, packed structures (byte
   access to unaligned fields), two-dimensional arrays, large stack frames,
   a linked list in a static pool and a hash table. */
#include "sys.h"

/* Twelve bytes without padding: value sits at offset 1, half at 5, small at 7 and wide at 8.
   Because there are no gaps, a digest of the raw bytes covers only bytes that were written. */
struct __attribute__((packed)) Packed {
    u8 tag;
    u32 value;
    u16 half;
    s8 small;
    s32 wide;
};

struct Node {
    struct Node* next;
    u32 key;
    u16 weight;
    u8 kind;
};

/* Chains end at a sentinel node rather than at a null pointer. */
static struct Node pool[64];
/* Only the address of this node matters; its fields are not read. */
static struct Node end;
static struct Node* buckets[16];
static u8 bytes[300];
static u16 halves[150];
static u32 words[75];
static s16 grid[12][13];

/* FNV-1a over the raw bytes: each byte is xored in before the multiplication. The result depends
   on how the data lies in memory, including the byte order of wider elements. */
static u32 digest(const void* p, u32 n) {
    const u8* b = p;
    u32 h = 2166136261u;
    for (u32 i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    return h;
}

/* Each level holds a 192-byte array and reads frame[47] after the inner call returns, so the frame
   must survive the recursion. Starting from level 12, thirteen frames are live at the deepest
   point. */
static u32 deep(int level, u32 seed) {
    u32 frame[48];
    for (int i = 0; i < 48; ++i) frame[i] = seed * (u32)(i + 1) + (u32)level;
    if (level == 0) return digest(frame, sizeof frame);
    u32 inner = deep(level - 1, frame[level % 48]);
    return inner ^ frame[47];
}

/* Pushes the node at the head of its chain. The buckets must already point at the sentinel, or the
   walk in main would follow a null pointer, and each index may be used only once, since reuse
   would relink a node that is already in a chain. */
static void insert(u32 key, u16 weight, int index) {
    struct Node* n = &pool[index];
    n->key = key;
    n->weight = weight;
    n->kind = (u8)(key & 3);
    n->next = buckets[key & 15];
    buckets[key & 15] = n;
}

int main(void) {
    for (int i = 0; i < 300; ++i) bytes[i] = (u8)(i * 7 + 3);
    for (int i = 0; i < 150; ++i) halves[i] = (u16)(i * 1021 + 0x8000);
    for (int i = 0; i < 75; ++i) words[i] = (u32)i * 0x01010101u ^ 0xA5A5A5A5u;
    put_label_hex("bytes", digest(bytes, sizeof bytes));
    put_label_hex("halves", digest(halves, sizeof halves));
    put_label_hex("words", digest(words, sizeof words));

    s32 signed_sum = 0;
    /* The cast makes each byte count as signed, so 0x80 and above are subtracted rather than
       added. */
    for (int i = 0; i < 300; ++i) signed_sum += (s8)bytes[i];
    for (int i = 0; i < 150; ++i) signed_sum += (s16)halves[i];
    put_label_hex("signed_sum", (u32)signed_sum);

    u8* dst = bytes + 10;
    const u8* src = bytes;
    /* The ranges overlap with the destination 10 bytes higher, so the copy has to run from the
       end; a forward copy would read bytes it had already overwritten. The move below overlaps the
       other way. */
    memmove(dst, src, 200);
    put_label_hex("memmove_up", digest(bytes, sizeof bytes));
    memmove(bytes, bytes + 50, 200);
    put_label_hex("memmove_down", digest(bytes, sizeof bytes));
    memcpy(words + 10, halves + 3, 40);
    put_label_hex("memcpy", digest(words, sizeof words));
    /* The odd length ends in the middle of an element: halves 20 to 35 are filled, then one byte
       of halves[36]. */
    memset(halves + 20, 0x5A, 33);
    put_label_hex("memset", digest(halves, sizeof halves));

    struct Packed packs[5];
    for (int i = 0; i < 5; ++i) {
        packs[i].tag = (u8)i;
        packs[i].value = 0x11111111u * (u32)(i + 1);
        packs[i].half = (u16)(0xF00D + i);
        packs[i].small = (s8)(-i * 20);
        packs[i].wide = -(s32)i * 123456;
    }
    put_label_hex("packed", digest(packs, sizeof packs));
    u32 unpacked = 0;
    /* The signed fields are sign-extended before the unsigned addition: small = -20 adds
       0xFFFFFFEC. */
    for (int i = 0; i < 5; ++i) unpacked += packs[i].value + packs[i].half + (u32)packs[i].small + (u32)packs[i].wide;
    put_label_hex("unpacked", unpacked);

    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 13; ++c) grid[r][c] = (s16)((r - 6) * (c + 1) * 97);
    }
    s32 diagonal = 0;
    for (int r = 0; r < 12; ++r) diagonal += grid[r][r] - grid[11 - r][12 - r];
    put_label_hex("grid", digest(grid, sizeof grid));
    put_label_hex("diagonal", (u32)diagonal);

    put_label_hex("deep", deep(12, 0x1234567u));

    for (int b = 0; b < 16; ++b) buckets[b] = &end;
    u32 key = 1;
    for (int i = 0; i < 64; ++i) {
        key = key * 2654435761u + 17;
        insert(key >> 7, (u16)(i * 31), i);
    }
    for (int b = 0; b < 16; ++b) {
        u32 count = 0, sum = 0;
        for (struct Node* n = buckets[b]; n != &end; n = n->next) {
            ++count;
            /* Addition ignores order, so the printed sum checks which nodes a chain holds but not
               their sequence. */
            sum += n->key ^ n->weight ^ n->kind;
        }
        put_hex(count);
        put_char(' ');
        put_hex(sum);
        put_char('\n');
    }

    u32 copy[16];
    u32* out = copy;
    const u32* in = words;
    for (int i = 0; i < 16; ++i) *out++ = *in++ + (u32)i;
    put_label_hex("copy", digest(copy, sizeof copy));
    return 0;
}
