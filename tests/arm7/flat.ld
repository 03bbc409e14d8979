/* One writable and executable segment from 0x8000: the differential
   programs keep a word beside their code, and the ARM7 core loads the same
   bytes (objcopy -O binary) at the same address. */
ENTRY(_start)
PHDRS { image PT_LOAD FLAGS(7); }
SECTIONS {
  . = 0x8000;
  .text : { *(.text) } :image
  .data : { *(.data) *(.rodata*) } :image
  /DISCARD/ : { *(.ARM.attributes) *(.note*) }
}
