/*
 * Serializes one project language into the LanguagePack block and all languages' names into the
 * LanguageNames block. The pack is a LanguagePackHeader whose string and section fields hold
 * offsets, followed by a pool of strings. Offsets count from the block's start, so each pool
 * offset is shifted by the header size. The header is filled while the pool grows and is written
 * first at the end.
 */
#include "builder/language_writer.h"

#include <string.h>

#include "builder/byte_writer.h"
#include "builder/codepage.h"

std::vector<uint8_t> WriteLanguagePack(const ProjectLanguage& language) {
    // Zero-initialized, so any string field not referenced below stays 0.
    LanguagePackHeader header = {};
    header.packFlags = language.packFlags;
    header.languageId = language.languageId;
    header.codePage = language.codePage;
    header.packFlags2 = language.packFlags2;
    header.folderRegRoot = language.folderRegRoot;

    ByteWriter pool;
    auto reference = [&](const std::string& text) -> uint32_t {
        // The offset is taken before appending: the first string sits at
        // sizeof(LanguagePackHeader), and the next follows whatever String wrote for it.
        uint32_t offset = uint32_t(sizeof(LanguagePackHeader)) + pool.Size();
        pool.String(text);
        return offset;
    };
    header.title = reference(language.title);
    header.languageName = reference(language.name);
    header.defaultFolder = reference(language.defaultFolder);
    // An absent key means no registry memory; the value name may be empty (the key's default).
    if (!language.folderRegKey.empty()) {
        header.folderRegKey = reference(language.folderRegKey);
        header.folderRegValue = reference(language.folderRegValue);
    }
    // The INI memory is used only with all three parts.
    if (!language.folderIniFile.empty()) {
        header.folderIniFile = reference(language.folderIniFile);
        header.folderIniSection = reference(language.folderIniSection);
        header.folderIniKey = reference(language.folderIniKey);
    }

    // Pages are capped at kPageSequenceSize - 1, so at least the last slot keeps the
    // kPageSequenceEnd filled in below; extra pages are dropped.
    size_t pages = language.pages.size() < size_t(kPageSequenceSize - 1) ? language.pages.size()
                                                                         : size_t(kPageSequenceSize - 1);
    memset(header.pageSequence, kPageSequenceEnd, sizeof header.pageSequence);
    for (size_t i = 0; i < pages; ++i) header.pageSequence[i] = language.pages[i];

    for (int s = 0; s < kTextSectionCount; ++s) {
        const std::vector<std::string>& texts = language.texts[s];
        // Each section is a u16 string count followed by its strings.
        header.textSections[s] = uint32_t(sizeof(LanguagePackHeader)) + pool.Size();
        pool.U16(uint16_t(texts.size()));
        for (const std::string& text : texts) pool.String(text);
    }

    ByteWriter block;
    // The header precedes the pool, matching the offsets computed above.
    block.Put(header);
    block.Raw(pool.bytes.data(), pool.bytes.size());
    return block.bytes;
}

std::vector<uint8_t> WriteLanguageNames(const std::vector<ProjectLanguage>& languages) {
    // The block is needed when there is more than one language or any name has a byte of 0x80 or
    // more.
    bool needed = languages.size() > 1;
    for (const ProjectLanguage& language : languages)
        for (char c : language.nameUtf8) needed = needed || uint8_t(c) >= 0x80;
    std::vector<uint8_t> block;
    if (!needed) return block;
    for (const ProjectLanguage& language : languages) {
        for (char16_t c : Utf8ToUtf16(language.nameUtf8)) {
            // Each UTF-16 unit is written low byte first, and each name ends in two zero bytes.
            block.push_back(uint8_t(c));
            block.push_back(uint8_t(c >> 8));
        }
        block.push_back(0);
        block.push_back(0);
    }
    return block;
}
