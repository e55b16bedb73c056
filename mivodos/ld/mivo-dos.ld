/* Lays out mivo modules (translated to NASM, assembled as elf32) as a .COM program.
   The program is loaded at offset 100h of its PSP segment: the ENTRY jump first, then the
   CODE of every module in link order. DATA follows on a paragraph boundary and has offsets
   of its own from 0, of which the word at 0 is kept free (no variable has the address of a
   null pointer); the start-up sets DS = SS = CS + __mivo_dseg. BSS, the data that starts
   as zero bytes, follows DATA in the data segment but not in the file: the start-up clears
   it, from __mivo_bss up to the end of the run-time library's part, where the heap begins. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(__mivo_entry)
SECTIONS
{
  .text 0x100 : AT(0x100) { *(ENTRY) *(CODE) }
  .data 0 : AT(ALIGN(LOADADDR(.text) + SIZEOF(.text), 16)) { SHORT(0) *(DATA) }
  .bss ALIGN(2) (NOLOAD) : { *(BSS) }
  __mivo_dseg = LOADADDR(.data) >> 4;
  __mivo_image_end = LOADADDR(.data) + SIZEOF(.data);
  __mivo_bss = ADDR(.bss);
  __mivo_data_end = ADDR(.bss) + SIZEOF(.bss);
  /* Relocated words exist only in modules assembled for a .EXE (mivo-exe.ld). */
  .relocs 0 (INFO) : { *(RELOCS) }
  /DISCARD/ : { *(.note*) *(.comment) *(.mivo-dos) }
}
ASSERT(SIZEOF(.relocs) == 0, "a module assembled for a .EXE program is linked into a .COM file")
ASSERT(__mivo_entry == 0x100, "the program has no entry: link the run-time library (END __main)")
ASSERT(__mivo_data_end <= 0xFE00, "the data of the program is larger than 64 KiB less 512 bytes for the stack")
ASSERT(__mivo_image_end <= 0xFF00, "the program is too large for a .COM file: build a .EXE (-o NAME.EXE), whose code and data may take 64 KiB each")
