#!/usr/bin/env python3
"""Writes the generated C sources of the large program: COUNT functions in
modules of 32, each module with its own tables, strings, structures and
state, and the table of every function that driver.c walks.

    generate.py [--seed N] --count COUNT OUT_DIR
    generate.py --fit ELF --target BYTES    (prints the COUNT that reaches BYTES)

The same seed and count always give the same text (the generator has its
own random generator, so no Python version changes it), and function i is
the same whatever the count: a smaller count is a prefix of a larger one.
That is what --fit relies on: from the symbol sizes of a build with more
functions than needed it finds the smallest count whose .text reaches BYTES.

The functions are the kinds of code a game's executable is made of: table
lookups and mixing loops, switch statements dense enough for jump tables,
structure arrays updated in place, strings built and compared, small
sorts, calls through tables of function pointers, 64-bit and divided
arithmetic (libgcc's helpers), single- and double-precision loops, bit
twiddling, a tokenizer's state machine and plain calls between functions.
Every function is u32 f(u32 x, int depth); it calls other generated
functions only while depth > 0, and only functions made before it, so the
work of a call is bounded and there is no recursion.
"""

import argparse
import os
import re
import subprocess
import sys

MODULE_SIZE = 32
MASK64 = (1 << 64) - 1

WORDS = ("ash", "brine", "cinder", "dusk", "ember", "fen", "gloam", "heron", "iris", "jade", "kelp", "lumen",
         "mire", "night", "oar", "peat", "quill", "reed", "sedge", "tarn", "umber", "vale", "willow", "yarrow",
         "moth", "seed", "thorn", "moon", "mere", "glow", "wisp", "bog")


class Rng:
    """SplitMix64: small, fast and fixed, so the sources depend on the seed alone."""

    def __init__(self, *seeds):
        self.state = 0x243F6A8885A308D3
        for s in seeds:
            self.state = (self.state ^ (s & MASK64)) * 0x9E3779B97F4A7C15 & MASK64
            self.next()

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9 & MASK64
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def pick(self, items):
        return items[self.below(len(items))]

    def odd(self):
        return (self.next() & 0xFFFFFFFF) | 1

    def u32(self):
        return self.next() & 0xFFFFFFFF


def hexu(v):
    return "0x%08Xu" % (v & 0xFFFFFFFF)


class Module:
    """One source file's shared data; its names start with m<index>_."""

    def __init__(self, seed, index):
        self.index = index
        self.p = "m%d_" % index
        rng = Rng(seed, 1000003 * index + 17)
        self.bytes = [rng.below(256) for _ in range(64)]
        self.words = [rng.below(65536) for _ in range(32)]
        self.names = [rng.pick(WORDS) + "_" + rng.pick(WORDS) for _ in range(8)]
        self.text = " ".join(rng.pick(WORDS) + ("%d" % rng.below(1000) if rng.below(3) == 0 else "") +
                             rng.pick((",", ";", ".", "", "", ":"))
                             for _ in range(rng.between(10, 18)))
        self.matrix = [rng.between(-40, 40) for _ in range(16)]

    def data(self):
        p = self.p
        out = []
        out.append("struct %sitem {\n    s32 a;\n    s32 b;\n    u16 c;\n    u8 d;\n    u8 e;\n    char tag[8];\n};\n" % p)
        out.append("static const u8 %sbytes[64] = {%s};\n" % (p, ", ".join(str(b) for b in self.bytes)))
        out.append("static const u16 %swords[32] = {%s};\n" % (p, ", ".join(str(w) for w in self.words)))
        out.append("static const char* const %snames[8] = {%s};\n" % (p, ", ".join('"%s"' % n for n in self.names)))
        out.append('static const char %stext[] = "%s";\n' % (p, self.text))
        out.append("static const s16 %smatrix[16] = {%s};\n" % (p, ", ".join(str(v) for v in self.matrix)))
        out.append("static struct %sitem %sitems[16];\n" % (p, p))
        out.append("static u32 %sstate;\n" % p)
        return "".join(out)


def name_of(i, kind):
    return "lg_f%05d_%s" % (i, kind)


class FunctionWriter:
    """Writes function i of a module; callees are earlier functions (by index)."""

    def __init__(self, seed, i, module, names):
        self.i = i
        self.m = module
        self.p = module.p
        self.names = names  # names of the functions made before this one
        self.rng = Rng(seed, i * 7919 + 3)

    def callee(self):
        return self.rng.pick(self.names) if self.names else None

    def call_line(self, indent, expr):
        """A guarded call of an earlier function, or a mixing step when there is none."""
        target = self.callee()
        if target is None:
            return "%sx = lg_mix(x, %s);\n" % (indent, expr)
        return "%sif (depth > 0) x ^= %s(%s, depth - 1);\n" % (indent, target, expr)

    # --- the kinds ---

    def summary(self):
        p = self.p
        return ("    /* Touches every table of the module once. */\n"
                "    u32 h = x;\n"
                "    for (u32 i = 0; i < 64u; ++i) h = (h ^ %sbytes[i]) * 16777619u;\n"
                "    for (u32 i = 0; i < 32u; ++i) h += %swords[i] << (i & 7u);\n"
                "    for (u32 i = 0; i < 8u; ++i) h ^= lg_hash(%snames[i]);\n"
                "    h ^= lg_hash(%stext);\n"
                "    for (u32 i = 0; i < 16u; ++i) h = h * 31u + (u32)(s32)%smatrix[i];\n"
                "    %sstate ^= h;\n"
                "    (void)depth;\n"
                "    return h ^ %sitems[x & 15u].c;\n") % (p, p, p, p, p, p, p)

    def table_mix(self):
        r, p = self.rng, self.p
        n = r.between(6, 24)
        s1, s2 = r.between(1, 9), r.between(10, 24)
        body = "    u32 acc = %s;\n" % hexu(r.u32())
        body += "    for (u32 i = 0; i < %du; ++i) {\n" % n
        body += "        acc = (acc ^ %sbytes[(x >> %d) & 63u]) * %s;\n" % (p, s1, hexu(r.odd()))
        body += "        x = x + %swords[(acc >> %d) & 31u] + i;\n" % (p, s2)
        body += "        if (acc & %s) {\n            x ^= acc >> %d;\n        } else {\n            x = lg_rotl(x, %d);\n        }\n" % (
            hexu(1 << r.below(32)), r.between(1, 20), r.between(1, 31))
        body += "    }\n"
        body += self.call_line("    ", "x + acc")
        body += "    return x ^ acc;\n"
        return body

    def switch_op(self):
        r, p = self.rng, self.p
        cases = r.between(7, 16)
        steps = r.between(4, 12)
        ops = [
            lambda: "x += %s;" % hexu(r.u32()),
            lambda: "x ^= x << %d;" % r.between(1, 15),
            lambda: "x ^= x >> %d;" % r.between(1, 15),
            lambda: "x = lg_rotl(x, %du);" % r.between(1, 31),
            lambda: "x -= %swords[%d];" % (p, r.below(32)),
            lambda: "x *= %s;" % hexu(r.odd()),
            lambda: "x = ~x + %sbytes[%d];" % (p, r.below(64)),
            lambda: "x = (x & %s) | ((x >> %d) & ~%s);" % (hexu(r.u32()), r.between(1, 8), hexu(r.u32())),
            lambda: "x += (u32)%smatrix[%d] * %du;" % (p, r.below(16), r.between(2, 900)),
            lambda: "%sstate += x >> %d;" % (p, r.between(1, 20)),
            lambda: "x = x / %du + x %% %du;" % (r.between(3, 97), r.between(3, 97)),
        ]
        body = "    u32 k = x;\n    for (u32 step = 0; step < %du; ++step) {\n" % steps
        body += "        switch ((k >> %d) %% %du) {\n" % (r.between(0, 12), cases)
        for c in range(cases):
            a, b = r.pick(ops)(), r.pick(ops)()
            body += "        case %d:\n            %s\n            %s\n            break;\n" % (c, a, b)
        body += "        default:\n            x ^= %s;\n            break;\n        }\n" % hexu(r.u32())
        body += "        k = k * %s + step;\n    }\n" % hexu(r.odd())
        body += self.call_line("    ", "k")
        body += "    return x ^ k;\n"
        return body

    def struct_update(self):
        r, p = self.rng, self.p
        limit = r.between(200, 5000)
        body = "    u32 h = x;\n"
        body += "    for (u32 i = 0; i < 16u; ++i) {\n"
        body += "        struct %sitem* it = &%sitems[i];\n" % (p, p)
        body += "        it->a += (s32)((x >> (i & 7u)) & %du) - %d;\n" % (r.between(15, 255), r.between(0, 100))
        body += "        if (it->a > %d) {\n            it->b -= it->a / %d;\n            it->a = %d;\n            it->d++;\n" % (
            limit, r.between(2, 9), r.between(0, 50))
        body += "        } else if (it->a < -%d) {\n            it->a = -it->a / 2;\n            it->e ^= (u8)i;\n        }\n" % limit
        body += "        it->c = (u16)(it->c * %du + %swords[(i + x) & 31u]);\n" % (r.between(3, 40), p)
        body += "        it->tag[i & 7u] = %snames[(x + i) & 7u][0];\n" % p
        body += "        h = h * %s + (u32)it->a + it->c + it->d;\n" % hexu(r.odd())
        body += "    }\n"
        body += "    struct %sitem best = %sitems[0];\n" % (p, p)
        body += "    for (u32 i = 1; i < 16u; ++i) {\n        if (%sitems[i].b %s best.b) best = %sitems[i];\n    }\n" % (
            p, r.pick(("<", ">")), p)
        body += "    h ^= (u32)best.b + best.e + (u32)best.tag[%d];\n" % r.below(8)
        body += self.call_line("    ", "h")
        body += "    return h ^ x;\n"
        return body

    def string_build(self):
        r, p = self.rng, self.p
        sep = r.pick(("-", ".", "/", "_", ":"))
        body = "    char buf[96];\n"
        body += "    lg_strcpy(buf, %snames[x & 7u]);\n" % p
        body += '    lg_strcat(buf, "%s");\n' % sep
        body += "    u32 n = lg_strlen(buf);\n"
        body += "    n += lg_utoa(buf + n, x %% %du);\n" % r.pick((10, 100, 1000, 10000, 65536))
        body += "    lg_strcat(buf, %snames[(x >> %d) & 7u]);\n" % (p, r.between(3, 9))
        body += "    n = lg_strlen(buf);\n"
        if r.below(2):
            body += "    for (u32 i = 0, j = n - 1; i < j; ++i, --j) {\n        char t = buf[i];\n        buf[i] = buf[j];\n        buf[j] = t;\n    }\n"
        else:
            body += "    for (u32 i = 0; i < n; ++i) {\n        if (buf[i] >= 'a' && buf[i] <= 'z') buf[i] = (char)(buf[i] - 32);\n    }\n"
        body += "    u32 h = lg_hash(buf) ^ n;\n"
        body += '    if (lg_strcmp(buf, "%s") %s 0) h = lg_rotl(h, %du);\n' % (r.pick(WORDS).upper(), r.pick(("<", ">")),
                                                                              r.between(1, 31))
        body += self.call_line("    ", "h")
        body += "    return h + x;\n"
        return body

    def sort_small(self):
        r = self.rng
        n = r.between(6, 20)
        body = "    s32 a[%d];\n    u32 seed = x;\n" % n
        body += "    for (u32 i = 0; i < %du; ++i) {\n        seed = seed * 1103515245u + 12345u;\n        a[i] = (s32)(seed >> %d) - %d;\n    }\n" % (
            n, r.between(8, 16), r.between(0, 30000))
        body += "    for (u32 i = 1; i < %du; ++i) {\n        s32 v = a[i];\n        u32 j = i;\n" % n
        body += "        while (j > 0 && a[j - 1] %s v) {\n            a[j] = a[j - 1];\n            --j;\n        }\n        a[j] = v;\n    }\n" % r.pick(("<", ">"))
        body += "    u32 h = 0;\n    for (u32 i = 0; i < %du; ++i) h = h * 33u + (u32)a[i];\n" % n
        body += self.call_line("    ", "h")
        body += "    return h ^ (u32)a[%d];\n" % r.below(n)
        return body

    def fnptr_dispatch(self):
        r = self.rng
        if len(self.names) < 2:
            return self.table_mix()
        targets = [r.pick(self.names) for _ in range(r.between(2, 6))]
        body = "    static const lg_fn ops[%d] = {%s};\n" % (len(targets), ", ".join(targets))
        body += "    u32 h = x;\n"
        body += "    for (u32 i = 0; i < %du; ++i) {\n" % r.between(2, 4)
        body += "        u32 pick = (h >> %d) %% %du;\n" % (r.between(0, 20), len(targets))
        body += "        if (depth > 0) {\n            h = lg_mix(h, ops[pick](h + i, depth - 1));\n"
        body += "        } else {\n            h = h * %s + pick;\n        }\n    }\n" % hexu(r.odd())
        body += "    return h;\n"
        return body

    def int64_math(self):
        r = self.rng
        body = "    u64 acc = (u64)x * %s;\n" % hexu(r.odd())
        body += "    u64 d = ((u64)(x | 1u) << %d) | %du;\n" % (r.between(0, 20), r.between(1, 1000))
        body += "    for (u32 i = 0; i < %du; ++i) {\n" % r.between(2, 6)
        body += "        acc ^= acc >> %d;\n        acc = acc * 0x%016XULL + i;\n" % (r.between(7, 40), r.next() | 1)
        body += "        acc += acc %s d;\n" % r.pick(("%", "/"))
        body += "    }\n"
        body += "    s32 q = (s32)(u32)acc / (s32)((x & 0x7FFFu) | 1u);\n"
        body += "    u32 m = (u32)(acc >> 32) %% ((x >> %d) | 3u);\n" % r.between(4, 20)
        body += self.call_line("    ", "(u32)acc ^ m")
        body += "    return x + (u32)q + m;\n"
        return body

    def float_math(self):
        r = self.rng
        t = r.pick(("float", "double"))
        f = "f" if t == "float" else ""
        a = r.between(101, 199) / 128.0
        b = r.between(1, 900) / 64.0
        body = "    %s v = (%s)(x & 0xFFFFu) / 256.0%s;\n" % (t, t, f)
        body += "    %s w = %.6f%s;\n" % (t, r.between(1, 100) / 8.0, f)
        body += "    for (u32 i = 0; i < %du; ++i) {\n" % r.between(3, 12)
        body += "        v = v * %.6f%s + %.6f%s;\n" % (a, f, b, f)
        body += "        if (v > %.1f%s) v = v / %.1f%s;\n" % (r.between(500, 4000), f, r.between(2, 9), f)
        body += "        w = w + v / (w + 1.0%s);\n" % f
        body += "        if (w > 10000.0%s) w = w - 9000.0%s;\n" % (f, f)
        body += "    }\n"
        body += "    u32 h = (u32)(v * 16.0%s) ^ ((u32)(w * 64.0%s) << %d);\n" % (f, f, r.between(1, 12))
        body += self.call_line("    ", "h")
        body += "    return h ^ x;\n"
        return body

    def bit_ops(self):
        r = self.rng
        body = "    u32 v = x ^ %s;\n    u32 count = 0;\n" % hexu(r.u32())
        body += "    for (u32 t = v; t; t &= t - 1u) ++count;\n"
        body += "    u32 rev = 0;\n    for (u32 i = 0; i < 32u; ++i) rev = (rev << 1) | ((v >> i) & 1u);\n"
        body += "    u32 lead = 0;\n    while (lead < 32u && !(v & (0x80000000u >> lead))) ++lead;\n"
        body += "    u32 parity = v;\n    parity ^= parity >> 16;\n    parity ^= parity >> 8;\n    parity ^= parity >> 4;\n"
        body += "    parity = (0x6996u >> (parity & 15u)) & 1u;\n"
        body += "    u32 h = rev * %s + (count << %d) + lead + parity;\n" % (hexu(r.odd()), r.between(1, 20))
        body += self.call_line("    ", "h")
        body += "    return h;\n"
        return body

    def state_machine(self):
        r, p = self.rng, self.p
        body = "    enum { SPACE, WORD, NUMBER, MARK } state = SPACE;\n"
        body += "    u32 words = 0, numbers = 0, marks = 0, value = 0, h = x;\n"
        body += "    for (const char* c = %stext + (x %% %du); *c; ++c) {\n" % (p, r.between(1, 8))
        body += "        u8 ch = (u8)*c;\n"
        body += "        switch (state) {\n"
        body += "        case SPACE:\n"
        body += "            if (ch >= '0' && ch <= '9') {\n                state = NUMBER;\n                value = ch - '0';\n"
        body += "            } else if (ch >= 'a' && ch <= 'z') {\n                state = WORD;\n                h = h * 31u + ch;\n"
        body += "            } else if (ch != ' ') {\n                state = MARK;\n            }\n            break;\n"
        body += "        case WORD:\n            if (ch >= 'a' && ch <= 'z') {\n                h = h * 31u + ch;\n"
        body += "            } else if (ch >= '0' && ch <= '9') {\n                ++words;\n                state = NUMBER;\n                value = ch - '0';\n"
        body += "            } else {\n                ++words;\n                state = ch == ' ' ? SPACE : MARK;\n            }\n            break;\n"
        body += "        case NUMBER:\n            if (ch >= '0' && ch <= '9') {\n                value = value * 10u + (ch - '0');\n"
        body += "            } else {\n                ++numbers;\n                h ^= value << %d;\n                state = ch == ' ' ? SPACE : MARK;\n            }\n            break;\n" % r.between(1, 12)
        body += "        case MARK:\n            ++marks;\n            h = lg_rotl(h, ch & 31u);\n            state = ch == ' ' ? SPACE : WORD;\n            break;\n"
        body += "        }\n    }\n"
        body += "    h += words * %du + numbers * %du + marks;\n" % (r.between(3, 99), r.between(3, 99))
        body += self.call_line("    ", "h")
        body += "    return h;\n"
        return body

    def matrix(self):
        r, p = self.rng, self.p
        body = "    s32 v[4];\n    s32 out[4];\n"
        body += "    for (u32 i = 0; i < 4u; ++i) v[i] = (s32)((x >> (8u * i)) & 0xFFu) - %d;\n" % r.between(0, 128)
        body += "    for (u32 round = 0; round < %du; ++round) {\n" % r.between(1, 4)
        body += "        for (u32 row = 0; row < 4u; ++row) {\n            s32 sum = 0;\n"
        body += "            for (u32 col = 0; col < 4u; ++col) sum += %smatrix[row * 4u + col] * v[col];\n" % p
        body += "            out[row] = sum >> %d;\n        }\n" % r.between(2, 6)
        body += "        for (u32 i = 0; i < 4u; ++i) v[i] = out[i] %% %d;\n    }\n" % r.between(500, 30000)
        body += "    u32 h = (u32)v[0] ^ ((u32)v[1] << 8) ^ ((u32)v[2] << 16) ^ ((u32)v[3] << 24);\n"
        body += self.call_line("    ", "h")
        body += "    return h;\n"
        return body

    def caller(self):
        r = self.rng
        body = "    u32 h = x;\n"
        for _ in range(r.between(1, 3)):
            body += self.call_line("    ", "h + %du" % r.below(1000)).replace("x ^=", "h ^=")
            body += "    h = h * %s + %du;\n" % (hexu(r.odd()), r.below(100))
        body += "    return h;\n"
        return body

    KINDS = ("table_mix", "switch_op", "struct_update", "string_build", "sort_small", "fnptr_dispatch",
             "int64_math", "float_math", "bit_ops", "state_machine", "matrix", "caller")
    WEIGHTS = (3, 4, 2, 2, 2, 2, 1, 1, 1, 1, 1, 2)

    def choose_kind(self):
        if self.i % MODULE_SIZE == 0:
            return "summary"
        roll = self.rng.below(sum(self.WEIGHTS))
        for kind, weight in zip(self.KINDS, self.WEIGHTS):
            if roll < weight:
                return kind
            roll -= weight
        raise AssertionError("unreachable")

    def write(self):
        kind = self.choose_kind()
        name = name_of(self.i, kind)
        body = getattr(self, kind)()
        if "depth" not in body:
            body = "    (void)depth;\n" + body
        return name, "u32 %s(u32 x, int depth) {\n%s}\n" % (name, body)


HEADER = "/* Generated by samples/large/generate.py (seed %d); do not edit. */\n"


def generate(seed, count, out):
    os.makedirs(out, exist_ok=True)
    for stale in os.listdir(out):
        if re.fullmatch(r"mod_\d+\.c|functions\.h|table\.c", stale):
            os.remove(os.path.join(out, stale))
    names = []
    texts = []
    for i in range(count):
        module = i // MODULE_SIZE
        # Callees come from the last few modules, as code calls its neighbours.
        first = max(0, (module - 3) * MODULE_SIZE)
        if i % MODULE_SIZE == 0:
            current = Module(seed, module)
        name, text = FunctionWriter(seed, i, current, names[first:i]).write()
        names.append(name)
        texts.append(text)
    with open(os.path.join(out, "functions.h"), "w") as f:
        f.write(HEADER % seed)
        f.write("#ifndef LARGE_FUNCTIONS_H\n#define LARGE_FUNCTIONS_H\n#include \"large.h\"\n")
        for name in names:
            f.write("u32 %s(u32 x, int depth);\n" % name)
        f.write("#endif\n")
    for module in range((count + MODULE_SIZE - 1) // MODULE_SIZE):
        with open(os.path.join(out, "mod_%04d.c" % module), "w") as f:
            f.write(HEADER % seed)
            f.write('#include "functions.h"\n\n')
            f.write(Module(seed, module).data())
            for text in texts[module * MODULE_SIZE:(module + 1) * MODULE_SIZE]:
                f.write("\n" + text)
    with open(os.path.join(out, "table.c"), "w") as f:
        f.write(HEADER % seed)
        f.write('#include "functions.h"\n\n')
        f.write("const u32 lg_seed = %du;\n" % (seed & 0xFFFFFFFF))
        f.write("const u32 lg_function_count = %du;\n" % count)
        f.write("const lg_fn lg_functions[] = {\n")
        for name in names:
            f.write("    %s,\n" % name)
        f.write("};\n")


def fit(elf, target, nm):
    """The smallest count whose .text reaches target bytes, from a build with
    more functions: the .text less the functions' sizes is what the count
    does not change (start, helpers, driver, libgcc)."""
    listing = subprocess.run([nm, "-S", elf], check=True, capture_output=True, text=True).stdout
    sizes = {}
    for line in listing.splitlines():
        m = re.fullmatch(r"[0-9a-f]+ ([0-9a-f]+) [Tt] lg_f(\d{5})_\w+", line.strip())
        if m:
            sizes[int(m.group(2))] = int(m.group(1), 16)
    headers = subprocess.run([nm.replace("-nm", "-size"), "-A", elf], check=True, capture_output=True,
                             text=True).stdout
    text = next(int(line.split()[1]) for line in headers.splitlines() if line.startswith(".text "))
    return smallest_count(sizes, text, target)


def smallest_count(sizes, text, target):
    """sizes: function index to its bytes in a build whose .text is text;
    the smallest count of functions (a prefix) whose .text reaches target,
    or None when all of them do not."""
    if sorted(sizes) != list(range(len(sizes))):
        raise SystemExit("generate.py: the build's functions are not numbered 0 to %d" % (len(sizes) - 1))
    total = text - sum(sizes.values())
    for i in range(len(sizes)):
        total += sizes[i]
        if total >= target:
            return i + 1
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out_dir", nargs="?")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int)
    parser.add_argument("--fit", metavar="ELF")
    parser.add_argument("--target", type=int)
    parser.add_argument("--nm", default="sh4-linux-gnu-nm")
    args = parser.parse_args()
    if args.fit:
        if args.target is None:
            parser.error("--fit needs --target")
        count = fit(args.fit, args.target, args.nm)
        if count is None:
            sys.exit("generate.py: %s has too few functions to reach %d bytes of .text" % (args.fit, args.target))
        print(count)
        return
    if args.count is None or args.out_dir is None or args.count < 1:
        parser.error("give --count (at least 1) and OUT_DIR")
    generate(args.seed, args.count, args.out_dir)


if __name__ == "__main__":
    main()
