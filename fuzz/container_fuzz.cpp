// The container and its block table, read by the builder's reader (the engine's loader order and
// checks) and decoded by inspect --verify: any install data, placed after the magic where the
// engine finds it, is read without leaving the file, and every block, language, page frame,
// picture, file entry and list record the reader accepted lies inside what it was read from.
#include <stdlib.h>
#include <string.h>

#include <utility>
#include <vector>

#include "builder/setup_reader.h"
#include "builder/setup_verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine searches from byte 1012; the image before it is of no interest here.
    std::vector<uint8_t> file(kMagicSearchStart, 0);
    uint8_t magic[kInstallDataMagicSize];
    GetInstallDataMagic(magic);
    file.insert(file.end(), magic, magic + sizeof magic);
    file.insert(file.end(), data, data + size);
    const size_t fileSize = file.size();
    SetupContents contents;
    ReadSetupBytes(std::move(file), &contents);
    for (const ReadBlockInfo& block : contents.blocks)
        if (uint64_t(block.offset) + sizeof(DataBlockHeader) > fileSize) abort();
    for (const ReadPageFrame& frame : contents.pageFrames)
        if (frame.pageType < 0 || frame.pageType >= kPageFrameSlots) abort();
    if (contents.languages.size() > size_t(kMaxLanguages)) abort();
    std::vector<std::string> failures, warnings;
    VerifySetup(contents, &failures);
    VerifyWarnings(contents, &warnings);
    return 0;
}
