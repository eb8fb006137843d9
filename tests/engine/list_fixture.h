// Writes INI, registry and file-patch lists as the install data stores them (a u16 count, the
// records back to back, scrambled), with a scrambler of its own so that the engine's reading is
// checked against an independent writer.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "format/install_data.h"
#include "tests/engine/test_support.h"

class ListWriter {
public:
    // `key`: 0x40 INI, 0x41 registry, 0x42 file patches.
    explicit ListWriter(uint8_t key) : key_(key) {}

    ListWriter& Ini(uint8_t flags, const std::string& file, const std::string& section,
                    const std::string& key, const std::string& value) {
        records_.push_back(flags);
        Strings({file, section, key, value});
        ++count_;
        return *this;
    }

    ListWriter& Registry(uint32_t root, uint8_t flags, const std::string& keyPath,
                         const std::string& valueName, const std::string& data) {
        AppendU32(&records_, root);
        records_.push_back(flags);
        Strings({keyPath, valueName, data});
        ++count_;
        return *this;
    }

    // `offset` 0xFFFFFFFF: after `marker`.
    ListWriter& Patch(uint32_t offset, uint8_t flags, const std::string& file, const std::string& text,
                      const std::string& marker = "") {
        AppendU32(&records_, offset);
        AppendU32(&records_, uint32_t(marker.size()));
        AppendU32(&records_, 0xDEADBEEF);  // reserved: never read
        records_.push_back(flags);
        Strings({file, text});
        records_.insert(records_.end(), marker.begin(), marker.end());
        ++count_;
        return *this;
    }

    // Raw bytes after the records (for damaged lists).
    ListWriter& Raw(const Bytes& bytes) {
        Append(&records_, bytes);
        return *this;
    }

    // The count field is `count` instead of the number of records written.
    ListWriter& Count(uint16_t count) {
        countOverride_ = count;
        hasCountOverride_ = true;
        return *this;
    }

    Bytes Plain() const {
        Bytes bytes;
        AppendU16(&bytes, hasCountOverride_ ? countOverride_ : count_);
        Append(&bytes, records_);
        return bytes;
    }

    // As stored: byte i XORed with the low 8 bits of i + key.
    Bytes Stored() const { return Scrambled(Plain(), key_); }

    static Bytes Scrambled(Bytes bytes, uint8_t key) {
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(bytes[i] ^ uint8_t((i + key) & 0xFF));
        return bytes;
    }

private:
    void Strings(std::initializer_list<std::string> strings) {
        for (const std::string& s : strings) {
            records_.insert(records_.end(), s.begin(), s.end());
            records_.push_back(0);
        }
    }

    uint8_t key_;
    uint16_t count_ = 0;
    uint16_t countOverride_ = 0;
    bool hasCountOverride_ = false;
    Bytes records_;
};

// Loads install data of one language (a pack that names only itself) followed by `blocks`, each
// an id and its payload as stored. Returns what LoadInstallData returns; the language is then
// current.
int LoadOneLanguage(const std::vector<std::pair<uint16_t, Bytes>>& blocks);

// A file table whose entries have only a string 0 (`paths`) and the given folder kind.
Bytes FileTableOf(const std::vector<std::string>& paths, uint32_t folderKind = FolderInstallRelative);
