#include "model/language_pack.h"

#include <string.h>

const LanguagePack* CurrentPack = nullptr;
const char kEmptyText[] = "";

namespace {

// A string starting at `offset` must end inside the record.
bool StringInside(const uint8_t* record, uint32_t size, uint32_t offset) {
    return offset < size && memchr(record + offset, 0, size - offset) != nullptr;
}

// A text section is a u16 count and that many strings, all inside the record.
bool SectionInside(const uint8_t* record, uint32_t size, uint32_t offset) {
    if (offset >= size || size - offset < 2) return false;
    uint16_t count;
    memcpy(&count, record + offset, 2);
    uint32_t at = offset + 2;
    for (unsigned i = 0; i < count; ++i) {
        const void* end = (at < size) ? memchr(record + at, 0, size - at) : nullptr;
        if (!end) return false;
        at = uint32_t(static_cast<const uint8_t*>(end) - record) + 1;
    }
    return true;
}

const char* Resolve(const uint8_t* record, uint32_t offset) {
    return offset ? reinterpret_cast<const char*>(record + offset) : nullptr;
}

}  // namespace

bool FixUpLanguagePack(const uint8_t* record, uint32_t size, LanguagePack* pack) {
    memset(pack, 0, sizeof *pack);
    if (!record || size < sizeof(LanguagePackHeader)) return false;
    LanguagePackHeader h;
    memcpy(&h, record, sizeof h);

    for (uint32_t fieldOffset : kLanguagePackReferenceOffsets) {
        uint32_t reference;
        memcpy(&reference, record + fieldOffset, 4);
        if (reference && !StringInside(record, size, reference)) return false;
    }
    for (int s = 0; s < kTextSectionCount; ++s)
        if (h.textSections[s] && !SectionInside(record, size, h.textSections[s])) return false;
    if (!memchr(h.pageSequence, kPageSequenceEnd, sizeof h.pageSequence)) return false;

    pack->record = record;
    pack->size = size;
    pack->PackFlags = h.packFlags;
    pack->PackFlags2 = h.packFlags2;
    pack->Title = Resolve(record, h.title);
    pack->LanguageName = Resolve(record, h.languageName);
    pack->DefaultFolder = Resolve(record, h.defaultFolder);
    pack->FolderRegRoot = h.folderRegRoot;
    pack->FolderRegKey = Resolve(record, h.folderRegKey);
    pack->FolderRegValue = Resolve(record, h.folderRegValue);
    pack->FolderIniFile = Resolve(record, h.folderIniFile);
    pack->FolderIniSection = Resolve(record, h.folderIniSection);
    pack->FolderIniKey = Resolve(record, h.folderIniKey);
    pack->PageSequence = record + offsetof(LanguagePackHeader, pageSequence);
    for (int s = 0; s < kTextSectionCount; ++s)
        pack->TextSections[s] = h.textSections[s] ? record + h.textSections[s] : nullptr;
    return true;
}

const char* GetPackText(const LanguagePack* pack, unsigned section, unsigned index) {
    if (!pack || section >= unsigned(kTextSectionCount) || !pack->TextSections[section]) return kEmptyText;
    const uint8_t* p = pack->TextSections[section];
    uint16_t count;
    memcpy(&count, p, 2);
    if (uint16_t(index) >= count) return kEmptyText;
    const char* text = reinterpret_cast<const char*>(p + 2);
    for (unsigned i = 0; i < uint16_t(index); ++i) text += strlen(text) + 1;
    return text;
}

const char* GetText(unsigned section, unsigned index) { return GetPackText(CurrentPack, section, index); }
