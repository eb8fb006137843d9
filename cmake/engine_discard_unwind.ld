/* The engine uses no exceptions and never unwinds: the unwind tables that the static libraries
   (zlib, the C runtime pieces, libgcc) bring along are dropped from the image. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .text;
