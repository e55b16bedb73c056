"""The MZ header of a small-model .EXE program.

The load image is the CODE segment (CS = the first paragraph of the image, entry at offset
0) and, on the next paragraph boundary, the DATA segment. Every word that holds the
paragraph of DATA is listed in the relocation table, so that DOS adds the segment where it
loads the image. The start-up code sets SS, SP and DS itself; the header's SS:SP only has
to point into memory the program owns until then: 512 bytes past the end of DATA.
"""

HEADER_FIELDS = 14  # words before the relocation table
STACK_BYTES = 512


def mz_file(image, fixups, data_paragraph, data_size):
    """The bytes of the .EXE file for a load image with the given relocated words (their
    offsets in the image, all within the first 64 KiB: the code)."""
    table_offset = HEADER_FIELDS * 2
    header_size = table_offset + 4 * len(fixups)
    header_paragraphs = (header_size + 15) // 16
    file_size = header_paragraphs * 16 + len(image)
    stack_top = data_size + STACK_BYTES
    if stack_top > 0xFFFE:
        stack_top = 0xFFFE
    stack_top &= ~1
    # Memory needed past the image: from its end up to the top of that stack.
    image_end_in_data = len(image) - data_paragraph * 16
    min_alloc = max(0, (stack_top - image_end_in_data + 15) // 16)
    fields = [
        0x5A4D,                    # "MZ"
        file_size % 512,           # bytes in the last 512-byte page (0: it is full)
        (file_size + 511) // 512,  # pages in the file
        len(fixups),               # relocation entries
        header_paragraphs,         # size of the header in paragraphs
        min_alloc,                 # paragraphs needed beyond the image
        0xFFFF,                    # paragraphs wanted beyond it: all memory there is
        data_paragraph,            # SS, relocated by DOS
        stack_top,                 # SP
        0,                         # checksum (not checked)
        0,                         # IP: the entry jump
        0,                         # CS, relocated by DOS
        table_offset,              # where the relocation table starts
        0,                         # overlay number
    ]
    header = b"".join(v.to_bytes(2, "little") for v in fields)
    for offset in fixups:
        header += offset.to_bytes(2, "little") + (0).to_bytes(2, "little")
    header += bytes(header_paragraphs * 16 - len(header))
    return header + image


def read_header(data):
    """The header fields of a .EXE file as a dict (for checks and tests), or None when the
    bytes are not an MZ file."""
    if len(data) < HEADER_FIELDS * 2 or data[:2] != b"MZ":
        return None
    words = [int.from_bytes(data[i:i + 2], "little") for i in range(0, HEADER_FIELDS * 2, 2)]
    names = ("magic", "last_page", "pages", "relocations", "header_paragraphs", "min_alloc",
             "max_alloc", "ss", "sp", "checksum", "ip", "cs", "table_offset", "overlay")
    return dict(zip(names, words))
