/* Lays out mivo modules (translated to NASM, assembled as elf32) as the load image of a
   small-model .EXE program. CS is the first paragraph of the image: the ENTRY jump at
   offset 0, then the CODE of every module in link order. DATA follows on a paragraph
   boundary with offsets of its own from 0. Each MOV reg,DATA holds __mivo_dseg, the
   paragraph of DATA in the image; its offset is listed in RELOCS, which mivo-dos turns into
   the MZ relocation table, so that DOS adds the load segment. The word at DATA's offset 0
   is kept free (no variable has the address of a null pointer). BSS, the data that starts
   as zero bytes, follows DATA in the data segment but not in the image: the start-up clears
   it, and the MZ header's minimum allocation covers it (__mivo_data_size ends it). */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(__mivo_entry)
SECTIONS
{
  .text 0 : AT(0) { *(ENTRY) *(CODE) }
  .data 0 : AT(ALIGN(LOADADDR(.text) + SIZEOF(.text), 16)) { SHORT(0) *(DATA) }
  .bss ALIGN(2) (NOLOAD) : { *(BSS) }
  __mivo_dseg = LOADADDR(.data) >> 4;
  __mivo_bss = ADDR(.bss);
  __mivo_data_size = ADDR(.bss) + SIZEOF(.bss);
  /* Not part of the image: objcopy takes it out on its own. */
  .relocs 0 : AT(0x200000) { *(RELOCS) }
  /DISCARD/ : { *(.note*) *(.comment) *(.mivo-dos) }
}
ASSERT(__mivo_entry == 0, "the program has no entry: link the run-time library (END __main)")
ASSERT(SIZEOF(.text) <= 0x10000, "the code of the program is larger than 64 KiB")
ASSERT(__mivo_data_size <= 0xFE00, "the data of the program is larger than 64 KiB less 512 bytes for the stack")
