/* The boot file is one flat image loaded at KIT_BOOT_ADDRESS and entered at
   its first byte, so the entry code (.text.start) comes first and every
   section that holds bytes follows it back to back. .bss lies after the
   image's last byte; start.S clears it. This script goes through the C
   preprocessor (build-boot-file.sh) so that the address is contract.h's. */
#include "contract.h"

OUTPUT_ARCH(sh)
ENTRY(_start)
PHDRS
{
  image PT_LOAD FLAGS(7);
}
SECTIONS
{
  . = KIT_BOOT_ADDRESS;
  .text : { KEEP(*(.text.start)) *(.text .text.*) } :image
  .rodata : ALIGN(4) { *(.rodata .rodata.*) } :image
  /* libgcc's helpers may bring a GOT; it stays inside the image. */
  .got : ALIGN(4) { *(.got.plt) *(.igot.plt) *(.got) *(.igot) } :image
  /* The image ends on a 4-byte boundary with at least one word of data. */
  .data : ALIGN(4) { *(.data .data.*) *(.sdata .sdata.*) . = ALIGN(4); LONG(0) } :image
  .bss : ALIGN(32) {
    __bss_start = .;
    *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } :image
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.attributes) }
}
