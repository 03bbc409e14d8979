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
  /* libgcc is position-independent: its GOT goes in one piece, reserved
     words first, as the linker's own script lays it out. */
  .got : ALIGN(4) { *(.got.plt) *(.igot.plt) *(.got) *(.igot) } :image
  /* The flat image must hold whole 16-bit words: the data ends on a word
     boundary, with one word so that the section always exists. */
  .data : ALIGN(4) { *(.data .data.*) *(.sdata .sdata.*) . = ALIGN(4); LONG(0) } :image
  /* .bss is not part of the flat image, so it may start on a page of its
     own: stores into it then never share a page with code, which keeps
     qemu-sh4 from retranslating that code after every store. */
  .bss : ALIGN(4096) { *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) . = ALIGN(4); } :image
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.attributes) }
}
