/* One loadable segment, sections packed back to back from 0x0C010000, so that
   the flat image (objcopy -O binary) and the code translated from it stay
   small. Both qemu-sh4 (user mode) and the recompiled harness load it at the
   same address; .bss comes last so the flat image ends with the data. */
OUTPUT_ARCH(sh)
ENTRY(_start)
PHDRS
{
  image PT_LOAD FLAGS(7);
}
SECTIONS
{
  . = 0x0C010000;
  .text : { KEEP(*(.text.start)) *(.text .text.*) } :image
  .rodata : ALIGN(4) { *(.rodata .rodata.*) } :image
  .data : ALIGN(4) { *(.data .data.*) *(.sdata .sdata.*) } :image
  .bss : ALIGN(4) { *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) . = ALIGN(4); } :image
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.attributes) }
}
