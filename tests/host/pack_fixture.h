// Builds LanguagePack records for tests: a header with references into a pool of strings and
// text sections, laid out as the builder stores them. Header-only, so the host tests and the
// Wine-side tests share it.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "format/install_data.h"

class PackFixture {
public:
    LanguagePackHeader header;

    PackFixture() {
        memset(&header, 0, sizeof header);
        memset(header.pageSequence, kPageSequenceEnd, sizeof header.pageSequence);
    }

    // Appends a NUL-terminated string to the pool; returns its offset in the record.
    uint32_t AddString(const std::string& text) {
        uint32_t at = Offset();
        pool_.insert(pool_.end(), text.begin(), text.end());
        pool_.push_back(0);
        return at;
    }

    // Appends a text section (u16 count, then the strings); returns its offset in the record.
    uint32_t AddSection(const std::vector<std::string>& texts) {
        uint16_t count = uint16_t(texts.size());
        uint32_t at = AddBytes(&count, 2);
        for (const std::string& text : texts) AddString(text);
        return at;
    }

    // Appends raw bytes; returns their offset in the record.
    uint32_t AddBytes(const void* data, size_t size) {
        uint32_t at = Offset();
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        pool_.insert(pool_.end(), bytes, bytes + size);
        return at;
    }

    // Sets the section's reference to a new section holding `texts`.
    void Texts(int section, const std::vector<std::string>& texts) {
        header.textSections[section] = AddSection(texts);
    }

    void Pages(const std::vector<uint8_t>& pages) {
        memset(header.pageSequence, kPageSequenceEnd, sizeof header.pageSequence);
        for (size_t i = 0; i < pages.size() && i < sizeof header.pageSequence; ++i)
            header.pageSequence[i] = pages[i];
    }

    // The record: header followed by the pool.
    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> record(sizeof header);
        memcpy(record.data(), &header, sizeof header);
        record.insert(record.end(), pool_.begin(), pool_.end());
        return record;
    }

private:
    uint32_t Offset() const { return uint32_t(sizeof(LanguagePackHeader) + pool_.size()); }

    std::vector<uint8_t> pool_;
};
