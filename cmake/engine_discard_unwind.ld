/* The engine uses no exceptions and never unwinds: the unwind tables that the static libraries
   (zlib, the C runtime pieces, libgcc) bring along are dropped from the image. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .text;

/* The resources come last, after the base relocations: the builder rewrites them with the
   setup's icon and version information, and only the last section can grow in place. */
SECTIONS
{
  .reloc BLOCK(__section_alignment__) : { *(.reloc) }
}
INSERT BEFORE .rsrc;
