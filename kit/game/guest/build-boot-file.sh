#!/bin/sh
# Builds a program for the kit into a boot file: start.S, the given sources
# (C or assembly) and libgcc, linked by game.ld into one flat image at
# contract.h's KIT_BOOT_ADDRESS.
#
#   build-boot-file.sh OUTPUT SOURCE...
#
# OUTPUT is the flat image (objcopy -O binary); OUTPUT's name without its
# extension, with .elf and .ld, names the linked ELF file and the linker
# script after the preprocessor. This folder is on the include path
# ("sys.h", "libc.h", "contract.h"). The kit's helpers, libc.c and sys.c,
# are sources like the program's own: name them where they belong in the
# link order (the order places the functions, and so the boot file's
# bytes). SH4_CC and SH4_OBJCOPY choose the tools (default
# sh4-linux-gnu-gcc and sh4-linux-gnu-objcopy).
set -eu

if [ $# -lt 2 ]; then
  echo "usage: build-boot-file.sh OUTPUT SOURCE..." >&2
  exit 2
fi
guest=$(cd "$(dirname "$0")" && pwd)
output=$1
shift
stem=${output%.*}
CC=${SH4_CC:-sh4-linux-gnu-gcc}
OBJCOPY=${SH4_OBJCOPY:-sh4-linux-gnu-objcopy}
for tool in "$CC" "$OBJCOPY"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "build-boot-file.sh: $tool not found" >&2; exit 2; }
done

# -m4 code keeps FPSCR.PR = 1 between float operations (start.S sets it).
# -O0: at -O1 and above GCC 12's SH-specific T-bit pass (sh_treg_combine,
# which no option turns off) drops some compare instructions before
# conditional branches; memcpy's "n >> 2 == 0" test, for one, vanished and
# the branch used a stale T bit. Sibling-call optimisation stays off (the
# same compiler miscompiles loops made from tail calls) and no loop may turn
# into a call of memset or memcpy, which are themselves such loops here.
CFLAGS="-m4 -ml -O0 -nostdlib -ffreestanding -fno-builtin -fno-optimize-sibling-calls
  -fno-tree-loop-distribute-patterns -fno-math-errno -fno-asynchronous-unwind-tables
  -Wall -Wextra -Werror -Wa,--noexecstack -I$guest"
LDFLAGS="-Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wl,-T,$stem.ld"

mkdir -p "$(dirname "$output")"
# The linker script takes the load address from contract.h. -undef: GCC's
# own names for the system ("linux", "unix") must not touch the script.
"$CC" -E -P -undef -x assembler-with-cpp -I"$guest" "$guest/game.ld" -o "$stem.ld"
# shellcheck disable=SC2086 # the flag lists are meant to split
"$CC" $CFLAGS $LDFLAGS "$guest/start.S" "$@" -lgcc -o "$stem.elf"
"$OBJCOPY" -O binary "$stem.elf" "$output"
