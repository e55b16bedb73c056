/* Lays out mivo modules (translated to NASM, assembled as elf32) as the load image of a
   small-model .EXE program. CS is the first paragraph of the image: the ENTRY jump at
   offset 0, then the CODE of every module in link order. DATA follows on a paragraph
   boundary with offsets of its own from 0. Each MOV reg,DATA holds __mivo_dseg, the
   paragraph of DATA in the image; its offset is listed in RELOCS, which mivo-dos turns into
   the MZ relocation table, so that DOS adds the load segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(__mivo_entry)
SECTIONS
{
  .text 0 : AT(0) { *(ENTRY) *(CODE) }
  .data 0 : AT(ALIGN(LOADADDR(.text) + SIZEOF(.text), 16)) { *(DATA) }
  __mivo_dseg = LOADADDR(.data) >> 4;
  __mivo_data_size = SIZEOF(.data);
  /* Not part of the image: objcopy takes it out on its own. */
  .relocs 0 : AT(0x200000) { *(RELOCS) }
  /DISCARD/ : { *(.note*) *(.comment) *(.mivo-dos) }
}
ASSERT(__mivo_entry == 0, "the program has no entry: link the run-time library (END __main)")
ASSERT(SIZEOF(.text) <= 0x10000, "the code of the program is larger than 64 KiB")
ASSERT(SIZEOF(.data) <= 0xFE00, "the data of the program is larger than 64 KiB less 512 bytes for the stack")
