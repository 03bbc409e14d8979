/* The kit's test programs: one flat image loaded at 0x8C010000 and entered
   at its first byte. .bss follows the image; the kit's RAM starts zeroed. */
OUTPUT_ARCH(sh)
ENTRY(_start)
PHDRS
{
  image PT_LOAD FLAGS(7);
}
SECTIONS
{
  . = 0x8C010000;
  .text : { KEEP(*(.text.start)) *(.text .text.*) } :image
  .rodata : ALIGN(4) { *(.rodata .rodata.*) } :image
  .got : ALIGN(4) { *(.got.plt) *(.igot.plt) *(.got) *(.igot) } :image
  .data : ALIGN(4) { *(.data .data.*) *(.sdata .sdata.*) . = ALIGN(4); LONG(0) } :image
  .bss : ALIGN(32) { *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) . = ALIGN(4); } :image
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.attributes) }
}
