// Language packs: the load-time fix-up decides whether a record is accepted; every text of an
// accepted pack must then be readable without leaving the record.
#include <string.h>

#include "fuzz/fuzz_input.h"
#include "model/language_pack.h"

namespace {

void Touch(const char* text) {
    if (text) (void)strlen(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> record = AsLoadedBlock(data, size);
    LanguagePack pack;
    if (!FixUpLanguagePack(record.data(), uint32_t(size), &pack)) return 0;
    Touch(pack.Title);
    Touch(pack.LanguageName);
    Touch(pack.DefaultFolder);
    Touch(pack.FolderRegKey);
    Touch(pack.FolderRegValue);
    Touch(pack.FolderIniFile);
    Touch(pack.FolderIniSection);
    Touch(pack.FolderIniKey);
    for (int i = 0; i < kPageSequenceSize && pack.PageSequence[i] != kPageSequenceEnd; ++i) {
    }
    for (unsigned section = 0; section < kTextSectionCount; ++section)
        for (unsigned index = 0; index < 40; ++index) Touch(GetPackText(&pack, section, index));
    return 0;
}
