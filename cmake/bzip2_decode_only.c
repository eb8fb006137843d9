/* The setup engine only ever decodes bzip2 streams, but the library's bzlib.c holds the
   compressor's entry points too, and this toolchain cannot drop unused functions from a PE image.
   The engine's copy of the library therefore leaves out the compressor (blocksort.c, compress.c)
   and answers its two internal calls here. They are unreachable: nothing in the engine starts a
   compression; should anything ever do so, BZ2_bzCompress reports an error instead of running. */
#include "bzlib_private.h"

void BZ2_blockSort(EState* s) { (void)s; }

void BZ2_compressBlock(EState* s, Bool is_last_block) {
    (void)s;
    (void)is_last_block;
    bz_internal_error(9999);
}
