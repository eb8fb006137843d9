/*
 * Turns a checked language pack record into a LanguagePack whose text and setting fields point
 * into the record, and looks texts up by section and index. FixUpLanguagePack must succeed on a
 * record before GetPackText walks its sections, because the walk relies on the counts and
 * terminators that CheckLanguagePack has checked. CurrentPack selects the pack that GetText reads.
 */
#include "model/language_pack.h"

#include <string.h>

#include "format/install_data_checks.h"

const LanguagePack* CurrentPack = nullptr;
const char kEmptyText[] = "";

namespace {

// An offset of 0 marks an absent reference and becomes null; any other offset counts from the
// record's first byte.
const char* Resolve(const uint8_t* record, uint32_t offset) {
    return offset ? reinterpret_cast<const char*>(record + offset) : nullptr;
}

}  // namespace

bool FixUpLanguagePack(const uint8_t* record, uint32_t size, LanguagePack* pack) {
    // Clearing first means a record that fails the check leaves every field null or zero.
    memset(pack, 0, sizeof *pack);
    if (!CheckLanguagePack(record, size)) return false;
    const LanguagePackHeader& h = *reinterpret_cast<const LanguagePackHeader*>(record);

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
    // The page sequence lies inside the header itself, not behind an offset.
    pack->PageSequence = record + offsetof(LanguagePackHeader, pageSequence);
    for (int s = 0; s < kTextSectionCount; ++s)
        pack->TextSections[s] = h.textSections[s] ? record + h.textSections[s] : nullptr;
    return true;
}

const char* GetPackText(const LanguagePack* pack, unsigned section, unsigned index) {
    if (!pack || section >= unsigned(kTextSectionCount) || !pack->TextSections[section]) return kEmptyText;
    const uint8_t* p = pack->TextSections[section];
    uint16_t count;
    // The count is copied out because a section may begin at any byte offset.
    memcpy(&count, p, 2);
    if (uint16_t(index) >= count) return kEmptyText;
    const char* text = reinterpret_cast<const char*>(p + 2);
    // The texts are NUL-ended strings packed one after another, so reaching text `index` steps
    // over the strings before it; index 2 skips two.
    for (unsigned i = 0; i < uint16_t(index); ++i) text += strlen(text) + 1;
    return text;
}

const char* GetText(unsigned section, unsigned index) { return GetPackText(CurrentPack, section, index); }
