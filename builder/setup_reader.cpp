/*
 * Reads a setup file's bytes into a SetupContents the way the engine would. FindMagic locates the
 * install data, and ReadSetupBytes walks the block headers after it with a BlockWalk. It decodes
 * each named block and hands it to the reader that kBlockReaders lists for its id. Most readers
 * pair the engine's own check with a local parse: the check decides acceptance, while the parse
 * fills the fields and words any refusal into contents->problems. The walk ends at the area
 * record, a truncated or undecodable block, or a missing header; page frames and the language
 * order are then checked against everything read.
 */
#include "builder/setup_reader.h"

#include <string.h>

#include <algorithm>

#include "builder/codepage.h"
#include "builder/compression.h"
#include "builder/file_sources.h"
#include "builder/names.h"
#include "format/block_walk.h"
#include "format/install_data_checks.h"
#include "format/system_lists.h"

namespace {

// Ids absent from kBlockNames still get a usable label, e.g. id 9999 gives "block 9999".
std::string BlockName(uint16_t id) {
    const char* name = NameOf(kBlockNames, id);
    return name ? name : "block " + std::to_string(id);
}

// Suffix for problem messages; At(120) gives " at offset 120".
std::string At(uint32_t offset) { return " at offset " + std::to_string(offset); }

// A NUL-terminated string starting at `offset` that ends inside `size` bytes.
bool StringAt(const std::vector<uint8_t>& value, uint32_t offset, std::string* out) {
    // The offset test keeps value.data() + offset inside the buffer, and memchr searches only the
    // bytes left, so a string with no NUL before the end is refused instead of read past; e.g.
    // size 10, offset 7, bytes 7..9 all nonzero gives false.
    if (offset >= value.size()) return false;
    const void* end = memchr(value.data() + offset, 0, value.size() - offset);
    if (!end) return false;
    out->assign(reinterpret_cast<const char*>(value.data() + offset),
                static_cast<const char*>(end) - reinterpret_cast<const char*>(value.data() + offset));
    return true;
}

// A section is a u16 count and then that many NUL-terminated strings back to back; e.g. count 2 at
// offset 10 puts the first string at 12, and if it is "ab" the second starts at 15. Strings read
// before a failing one stay in `texts`.
bool ReadSection(const std::vector<uint8_t>& value, uint32_t offset, std::vector<std::string>* texts) {
    // The size test runs only after offset < size is known, so the subtraction cannot wrap.
    if (offset >= value.size() || value.size() - offset < 2) return false;
    uint16_t count;
    // The count is copied with memcpy, which avoids an unaligned read; the bytes are taken in host
    // byte order.
    memcpy(&count, value.data() + offset, 2);
    uint32_t at = offset + 2;
    for (unsigned i = 0; i < count; ++i) {
        std::string text;
        if (!StringAt(value, at, &text)) return false;
        // The string ended inside value, so `at` stays at most value.size(); when `at` equals the
        // size, the next StringAt refuses it.
        at += uint32_t(text.size()) + 1;
        texts->push_back(text);
    }
    return true;
}

// Copies the fixed header and resolves each string reference as an offset into this same payload.
// A zero reference means absent and leaves the string empty, and text sections follow the same
// rule. The page sequence is cut at its end mark.
bool ParseLanguagePack(const std::vector<uint8_t>& value, ReadLanguage* language, std::string* error) {
    if (value.size() < sizeof(LanguagePackHeader)) {
        *error = "is shorter than its fixed part";
        return false;
    }
    // The header is stored before any reference is checked, so on failure the header and any
    // strings already read stay filled.
    memcpy(&language->header, value.data(), sizeof language->header);
    const LanguagePackHeader& h = language->header;
    struct Field {
        uint32_t reference;
        std::string* text;
    } fields[] = {
        {h.title, &language->title},
        {h.languageName, &language->name},
        {h.defaultFolder, &language->defaultFolder},
        {h.folderRegKey, &language->folderRegKey},
        {h.folderRegValue, &language->folderRegValue},
        {h.folderIniFile, &language->folderIniFile},
        {h.folderIniSection, &language->folderIniSection},
        {h.folderIniKey, &language->folderIniKey},
    };
    // References are tried in table order, and the first one that does not end inside the payload
    // stops the parse.
    for (const Field& field : fields) {
        if (field.reference && !StringAt(value, field.reference, field.text)) {
            *error = "has a reference outside its payload";
            return false;
        }
    }
    // sectionPresent is set before ReadSection runs, so a section that fails is still marked
    // present.
    for (int s = 0; s < kTextSectionCount; ++s) {
        if (!h.textSections[s]) continue;
        language->sectionPresent[s] = true;
        if (!ReadSection(value, h.textSections[s], &language->texts[s])) {
            *error = "has text section " + std::to_string(s) + " outside its payload";
            return false;
        }
    }
    // The end mark is searched only within the fixed-size pageSequence array; a sequence that
    // fills it without the mark is refused.
    const uint8_t* end =
        static_cast<const uint8_t*>(memchr(h.pageSequence, kPageSequenceEnd, sizeof h.pageSequence));
    if (!end) {
        *error = "has a page sequence without its end mark";
        return false;
    }
    // `pages` gets the bytes before the end mark, not the mark itself.
    language->pages.assign(h.pageSequence, end);
    return true;
}

// The table is a u32 count and then variable-length records. Each record starts with a
// FileEntryHeader whose recordSize is the step to the next record, followed by an optional
// VersionBlock, optional StoredFileTimes and the strings. entry.offset keeps where each record
// starts in the table.
bool ParseFileTable(const std::vector<uint8_t>& value, std::vector<FileTableEntry>* entries,
                    std::string* error) {
    if (value.size() < 4) {
        *error = "has no entry count";
        return false;
    }
    uint32_t count;
    memcpy(&count, value.data(), 4);
    // `at` never exceeds `size`, because each step adds at most size - at, so the subtractions
    // below cannot wrap.
    uint32_t size = uint32_t(value.size());
    uint32_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        std::string which = "entry " + std::to_string(i);
        // E.g. in a 100-byte table with at = 90, a header longer than 10 bytes is refused here.
        if (size - at < sizeof(FileEntryHeader)) {
            *error = which + " runs past the end of the table";
            return false;
        }
        FileTableEntry entry;
        entry.offset = at;
        memcpy(&entry.header, value.data() + at, sizeof entry.header);
        const FileEntryHeader& h = entry.header;
        // The lower bound keeps the loop moving, since a recordSize of 0 would never advance `at`;
        // the upper bound keeps the record inside the table.
        if (h.recordSize > size - at || h.recordSize < sizeof(FileEntryHeader)) {
            *error = which + " has a RecordSize that leaves the table";
            return false;
        }
        uint32_t offset = sizeof(FileEntryHeader);
        // The version block is present when either compare flag is set. Optional parts are copied
        // only when they fit in recordSize, but offset advances past them anyway, so a record too
        // short for them then fails when its first string is read.
        if (h.flags & (FileCompareVersion | FileCompareLanguage)) {
            entry.hasVersion = true;
            if (offset + sizeof(VersionBlock) <= h.recordSize)
                memcpy(&entry.version, value.data() + at + offset, sizeof entry.version);
            offset += sizeof(VersionBlock);
        }
        if (h.flags & FileHasFileTimes) {
            entry.hasTimes = true;
            if (offset + sizeof(StoredFileTimes) <= h.recordSize)
                memcpy(&entry.times, value.data() + at + offset, sizeof entry.times);
            offset += sizeof(StoredFileTimes);
        }
        // The strings must end inside the record.
        std::vector<uint8_t> record(value.begin() + at, value.begin() + at + h.recordSize);
        // The string count is kFileStringsAlwaysStored, plus one more when folderKind is
        // FolderFromString9.
        int strings = kFileStringsAlwaysStored + (h.folderKind == FolderFromString9 ? 1 : 0);
        for (int s = 0; s < strings; ++s) {
            std::string text;
            // StringAt reads from the record copy, so a string whose NUL lies beyond recordSize is
            // refused even when the table has a later zero.
            if (!StringAt(record, offset, &text)) {
                *error = which + " has string " + std::to_string(s) + " outside its record";
                return false;
            }
            offset += uint32_t(text.size()) + 1;
            entry.strings.push_back(text);
        }
        entries->push_back(entry);
        at += h.recordSize;
    }
    return true;
}

// Block 5184, 5185 or 5186: descrambled and read with the engine's own check; the records
// before a damaged one are kept.
bool ParseSystemList(std::vector<uint8_t> value, SystemList kind, ReadList* list, std::string* error) {
    // The list is marked present and emptied before any parsing, so a damaged block still counts
    // as present. `value` is taken by value because its data is handed writable to
    // DescrambleAndCheckList.
    list->present = true;
    list->records.clear();
    uint32_t size = uint32_t(value.size());
    // `whole` is the engine's verdict on the entire list. The cursor walk below runs regardless
    // and stops at the first record that does not fit, so the kept records are those before the
    // damaged one.
    bool whole = DescrambleAndCheckList(value.data(), size, kind);
    ListCursor cursor;
    ListRecord r;
    StartList(&cursor, value.data(), size);
    // `count` holds cursor.left taken right after StartList, the count as stored, which may exceed
    // what can be read.
    list->count = cursor.left;
    while (NextListRecord(&cursor, kind, &r)) {
        ReadListRecord record;
        // The record offset is relative to the start of the descrambled buffer, not to the file.
        record.offset = uint32_t(r.head - value.data());
        if (kind == ListIni) {
            record.flags = r.head[0];
        } else if (kind == ListRegistry) {
            RegistryRecordHead head;
            memcpy(&head, r.head, sizeof head);
            record.root = head.root;
            record.flags = head.flags;
        } else {
            FilePatchRecordHead head;
            memcpy(&head, r.head, sizeof head);
            record.position = head.offset;
            record.flags = head.flags;
            record.marker.assign(reinterpret_cast<const char*>(r.marker), head.markerLength);
        }
        // Each kind stores a fixed number of strings: 4 for INI, 3 for registry and 2 for a patch,
        // in the order ReadListRecord documents.
        for (int i = 0; i < (kind == ListIni ? 4 : kind == ListRegistry ? 3 : 2); ++i)
            record.strings.push_back(r.strings[i]);
        list->records.push_back(record);
    }
    // The failing record's index equals records.size(); e.g. with 3 of 5 records read, the message
    // says "record 3 of 5".
    if (!whole)
        *error = size < 2 ? "has no record count"
                          : "record " + std::to_string(list->records.size()) + " of " +
                                std::to_string(list->count) + " does not lie inside the list";
    return whole;
}

// `count` ControlRecords at `offset`, already checked to lie inside `value`.
void ReadControls(const std::vector<uint8_t>& value, uint32_t offset, uint32_t count,
                  std::vector<ControlRecord>* controls) {
    // No bounds are checked here; callers check offset + count * sizeof(ControlRecord) against
    // value.size() first.
    for (uint32_t i = 0; i < count; ++i) {
        ControlRecord record;
        memcpy(&record, value.data() + offset + i * sizeof(ControlRecord), sizeof record);
        controls->push_back(record);
    }
}

// Copies the header and resolves three optional strings. It then reads the button bar controls and
// each page frame. A frame's control offsets are relative to the frame's own offset, not to the
// payload start.
bool ParseLayout(const std::vector<uint8_t>& value, SetupContents* contents, std::string* error) {
    if (value.size() < sizeof(SetupLayoutHeader)) {
        *error = "is shorter than its fixed part";
        return false;
    }
    memcpy(&contents->layout, value.data(), sizeof contents->layout);
    const SetupLayoutHeader& h = contents->layout;
    struct Field {
        uint32_t offset;
        std::string* text;
    } fields[] = {{h.installedKeyPath, &contents->installedKeyPath},
                  {h.requiredPath, &contents->requiredPath},
                  {h.downloadBase, &contents->downloadBase}};
    for (const Field& field : fields) {
        if (field.offset && !StringAt(value, field.offset, field.text)) {
            *error = "has a string outside its payload";
            return false;
        }
    }
    // The end is computed in 64 bits, so a huge offset or count cannot wrap past the size test.
    uint64_t controlsEnd =
        uint64_t(h.buttonBarControls) + uint64_t(h.buttonBarControlCount) * sizeof(ControlRecord);
    // The count is signed, and a negative one is refused. With a count of 0, the offset is not
    // checked at all.
    if (h.buttonBarControlCount < 0 || (h.buttonBarControlCount > 0 && controlsEnd > value.size())) {
        *error = "has button bar controls outside its payload";
        return false;
    }
    ReadControls(value, h.buttonBarControls, uint32_t(h.buttonBarControlCount), &contents->buttonBarControls);
    for (int n = 0; n < kPageFrameSlots; ++n) {
        uint32_t offset = h.pageFrames[n];
        // Only slots up to PageFinish and the PageLanguage slot are read; other slots are skipped
        // even when their offset is nonzero.
        bool hasPageKind = n <= PageFinish || n == PageLanguage;
        if (!offset || !hasPageKind) continue;
        if (uint64_t(offset) + sizeof(PageFrameRecord) > value.size()) {
            *error = "has page frame " + std::to_string(n) + " outside its payload";
            return false;
        }
        ReadPageFrame read;
        read.pageType = n;
        read.offset = offset;
        PageFrameRecord& frame = read.frame;
        memcpy(&frame, value.data() + offset, sizeof frame);
        uint64_t pageEnd =
            uint64_t(offset) + frame.pageControls + uint64_t(frame.pageControlCount) * sizeof(ControlRecord);
        uint64_t bannerEnd = uint64_t(offset) + frame.bannerControls +
                             uint64_t(frame.bannerControlCount) * sizeof(ControlRecord);
        if ((frame.pageControlCount && pageEnd > value.size()) ||
            (frame.bannerControlCount && bannerEnd > value.size())) {
            *error = "has controls of page frame " + std::to_string(n) + " outside its payload";
            return false;
        }
        ReadControls(value, offset + frame.bannerControls, frame.bannerControlCount, &read.bannerControls);
        ReadControls(value, offset + frame.pageControls, frame.pageControlCount, &read.pageControls);
        contents->pageFrames.push_back(read);
    }
    return true;
}

// Block 5174: u32 count, then the offset of each picture; every picture must be a packed DIB
// that ends inside the table.
bool ParsePictureTable(const std::vector<uint8_t>& value, SetupContents* contents, std::string* error) {
    uint32_t count = 0;
    if (value.size() < 4) {
        *error = "is shorter than its count";
        return false;
    }
    memcpy(&count, value.data(), 4);
    // Each slot's offset takes 4 bytes after the count. Dividing avoids overflowing 4 * count;
    // e.g. a 20-byte payload holds at most 4 slots.
    if (count > (value.size() - 4) / 4) {
        *error = "has " + std::to_string(count) + " slots, more than its payload holds";
        return false;
    }
    contents->pictureSlots = count;
    // Slots are numbered from 1, so slot i's offset sits at byte 4 * i, just after the count. A
    // zero offset marks an empty slot, which is skipped.
    for (uint32_t i = 1; i <= count; ++i) {
        ReadPicture picture;
        picture.index = i;
        memcpy(&picture.offset, value.data() + 4 * i, 4);
        if (!picture.offset) continue;
        // pictureSlots is already set by this point, and the pictures before a bad one stay in
        // contents->pictures.
        if (picture.offset >= value.size() ||
            !ParseDib(value.data() + picture.offset, value.size() - picture.offset, &picture.info)) {
            *error = "has picture " + std::to_string(i) + " that is not a packed DIB inside its payload";
            return false;
        }
        contents->pictures.push_back(picture);
    }
    return true;
}

// The engine's check decides; the reader's own parse only words the refusal. A parse that fails
// where the check accepts is the reader's fault, never the data's.
bool Accepted(bool checked, bool parsed, std::string* why) {
    // If the check passes, the block is accepted whatever the parse said. If it fails, a parse
    // that succeeded or gave no reason gets the generic text, and otherwise the parse's reason is
    // kept.
    if (checked) return true;
    if (parsed || why->empty()) *why = "is refused by the engine's check";
    return false;
}

std::string PageLabel(uint32_t page) {
    const char* name = NameOf(kPageNames, page);
    return name ? std::string(name) : std::to_string(page);
}

// The engine shows only pages with a page frame; a sequence or preset page without one is refused.
void CheckPagesHaveFrames(SetupContents* contents) {
    // Without an accepted SetupLayout, no frames are known and nothing is checked.
    if (!contents->hasLayout) return;
    uint32_t frames = 0;
    for (const ReadPageFrame& frame : contents->pageFrames)
        if (frame.pageType >= 0 && frame.pageType < kPageFrameSlots) frames |= 1u << frame.pageType;
    // A preset page replaces the per-language check: only that page is tested, and the sequences
    // are skipped.
    if (contents->hasPreset && contents->preset.presetPage != kNoPresetPage) {
        if (!PageHasFrame(contents->preset.presetPage, frames))
            contents->problems.push_back("the StartPreset's page " + PageLabel(contents->preset.presetPage) +
                                         " has no page frame");
        return;
    }
    for (size_t k = 0; k < contents->languages.size(); ++k) {
        const std::vector<uint8_t>& pages = contents->languages[k].pages;
        // FirstPageWithoutFrame gives an index into the sequence, or a negative value when every
        // page has a frame; each language reports at most its first missing page.
        int missing = FirstPageWithoutFrame(pages.data(), int(pages.size()), frames);
        if (missing >= 0)
            contents->problems.push_back("language " + std::to_string(k) + ": page " +
                                         PageLabel(pages[missing]) + " has no page frame");
    }
}

// Reads a block's value: raw, or the u32 size and a stream decoded into that many bytes.
void DecodeBlock(const std::vector<uint8_t>& bytes, uint32_t payload, ReadBlockInfo* block) {
    // An uncompressed value is the h.length payload bytes. A compressed payload starts with the
    // u32 unpacked size; the byte after it is the method, and the stream handed to DecodeStream
    // begins at that byte.
    const DataBlockHeader& h = block->header;
    if (!(h.flags & BlockCompressed)) {
        block->unpackedSize = h.length;
        block->value.assign(bytes.begin() + payload, bytes.begin() + payload + h.length);
        block->decoded = true;
        return;
    }
    // A length of 4 or less leaves no byte after the size, so the method byte would lie outside
    // the payload.
    if (h.length <= 4) {
        block->error = "compressed payload has no room for a stream";
        return;
    }
    memcpy(&block->unpackedSize, bytes.data() + payload, 4);
    block->method = bytes[payload + 4];
    std::vector<uint8_t> value;
    if (!DecodeStream(bytes.data() + payload + 4, h.length - 4, block->unpackedSize, &value, &block->error))
        return;
    // The engine refuses a stream that delivers less than the stated size.
    if (value.size() != block->unpackedSize) {
        block->error = "unpacks to " + std::to_string(value.size()) + " bytes, not " +
                       std::to_string(block->unpackedSize);
        return;
    }
    // The value is moved in only on success, so a failed block keeps an empty value with decoded
    // false.
    block->value = std::move(value);
    block->decoded = true;
}

// ---------------------------------------------------------------------------------------------
// A reader per block id. Each takes the block as decoded (`block->value`) and the language slot
// it belongs to, fills its part of `contents`, and words what the engine would refuse.

void ReadSetupLayoutBlock(ReadBlockInfo* block, int, SetupContents* contents) {
    const std::vector<uint8_t>& value = block->value;
    std::string why;
    const PageFrameRecord* frames[kPageFrameSlots] = {};
    // Both the check and the parse always run, so the fields get filled even when the check alone
    // decides; hasLayout follows the check.
    contents->hasLayout = Accepted(CheckSetupLayout(value.data(), uint32_t(value.size()), frames),
                                   ParseLayout(value, contents, &why), &why);
    if (!contents->hasLayout) contents->problems.push_back("SetupLayout" + At(block->offset) + " " + why);
}

void ReadPictureTableBlock(ReadBlockInfo* block, int, SetupContents* contents) {
    const std::vector<uint8_t>& value = block->value;
    std::string why;
    contents->hasPictureTable = Accepted(CheckPictureTable(value.data(), uint32_t(value.size())),
                                         ParsePictureTable(value, contents, &why), &why);
    if (!contents->hasPictureTable)
        contents->problems.push_back("PictureTable" + At(block->offset) + " " + why);
}

// This block never reports a problem; a payload under four bytes gives count 0. E.g. a count of 10
// with room for 3 variants keeps 3.
void ReadScreenVariantsBlock(ReadBlockInfo* block, int, SetupContents* contents) {
    const std::vector<uint8_t>& value = block->value;
    uint32_t count = 0;
    if (value.size() >= 4) memcpy(&count, value.data(), 4);
    // The engine cuts a count beyond the payload to what is there.
    uint32_t room = value.size() >= 4 ? uint32_t((value.size() - 4) / sizeof(ScreenVariant)) : 0;
    contents->hasScreenVariants = true;
    contents->screenVariants.resize(count < room ? count : room);
    if (!contents->screenVariants.empty())
        memcpy(contents->screenVariants.data(), value.data() + 4,
               contents->screenVariants.size() * sizeof(ScreenVariant));
}

void ReadBackgroundPictureBlock(ReadBlockInfo* block, int, SetupContents* contents) {
    const std::vector<uint8_t>& value = block->value;
    DibInfo info;
    if (value.size() < kBitmapFileHeaderSize ||
        !ParseDib(value.data() + kBitmapFileHeaderSize, value.size() - kBitmapFileHeaderSize, &info))
        contents->problems.push_back("BackgroundPicture" + At(block->offset) +
                                     " is not a bitmap file header and a packed DIB inside its payload");
    // The DibInfo is pushed even when the parse failed, so there is one entry per block in
    // container order, default-filled for a bad one.
    contents->backgroundPictures.push_back(info);
}

void ReadBackgroundTitleBlock(ReadBlockInfo* block, int, SetupContents* contents) {
    const std::vector<uint8_t>& value = block->value;
    contents->hasBackgroundTitle = true;
    // An empty payload has no bytes at all (and no pointer to them).
    const char* text = value.empty() ? "" : reinterpret_cast<const char*>(value.data());
    // The title ends at the first NUL or at the payload's end, so a title without a NUL takes the
    // whole payload.
    contents->backgroundTitle.assign(text, strnlen(text, value.size()));
}

void ReadTitleStyleBlock(ReadBlockInfo* block, int, SetupContents* contents) {
    const std::vector<uint8_t>& value = block->value;
    // A short payload leaves hasTitleStyle false; a longer one uses only its leading bytes.
    if (value.size() < sizeof(BackgroundTitleStyle)) {
        contents->problems.push_back("BackgroundTitleStyle" + At(block->offset) +
                                     " is shorter than 72 bytes");
        return;
    }
    contents->hasTitleStyle = true;
    memcpy(&contents->titleStyle, value.data(), sizeof contents->titleStyle);
}

void ReadLanguagePackBlock(ReadBlockInfo* block, int slot, SetupContents* contents) {
    const std::vector<uint8_t>& value = block->value;
    std::string why;
    block->language = slot;
    // An entry is appended even when the pack is refused, so per-language blocks of this slot
    // still find one.
    contents->languages.emplace_back();
    if (!Accepted(CheckLanguagePack(value.data(), uint32_t(value.size())),
                  ParseLanguagePack(value, &contents->languages.back(), &why), &why))
        contents->problems.push_back("LanguagePack " + std::to_string(slot) + At(block->offset) + " " + why);
}

void ReadFileTableBlock(ReadBlockInfo* block, int slot, SetupContents* contents) {
    const std::vector<uint8_t>& value = block->value;
    std::string why;
    block->language = slot;
    // The slot indexes contents->languages directly, so a LanguagePack for this slot must already
    // have been read.
    ReadLanguage& language = contents->languages[slot];
    language.hasFileTable = true;
    // Clearing makes a second FileTable for the same slot replace the first instead of adding to
    // it.
    language.files.clear();
    if (!Accepted(CheckFileTable(value.data(), uint32_t(value.size())),
                  ParseFileTable(value, &language.files, &why), &why))
        contents->problems.push_back("FileTable of language " + std::to_string(slot) + At(block->offset) +
                                     ": " + why);
}

// Blocks 5184 to 5186, in SystemList order.
void ReadSystemListBlock(ReadBlockInfo* block, int slot, SetupContents* contents) {
    std::string why;
    block->language = slot;
    // The list kind is the id's distance from BlockIniEntryList, so the three list ids are
    // consecutive in SystemList order.
    SystemList kind = SystemList(block->header.id - BlockIniEntryList);
    if (!ParseSystemList(block->value, kind, &contents->languages[slot].lists[kind], &why))
        contents->problems.push_back(BlockName(block->header.id) + " of language " + std::to_string(slot) +
                                     At(block->offset) + " " + why);
}

void ReadUninstallRecordsBlock(ReadBlockInfo* block, int slot, SetupContents* contents) {
    block->language = slot;
    contents->languages[slot].hasUninstallRecords = true;
    // The payload is copied as it is, with no check of its contents.
    contents->languages[slot].uninstallRecords = block->value;
}

void ReadLanguageNamesBlock(ReadBlockInfo* block, int, SetupContents* contents) {
    contents->hasLanguageNames = true;
    contents->languageNames = block->value;
}

// One entry per block id with a reader; the read function gets the decoded block, its language
// slot and the contents.
struct BlockReader {
    uint16_t id;
    void (*read)(ReadBlockInfo* block, int slot, SetupContents* contents);
};

// Blocks known by name but missing here (the uninstaller image, the area record) are decoded
// and listed only.
const BlockReader kBlockReaders[] = {
    {BlockSetupLayout, ReadSetupLayoutBlock},           {BlockPictureTable, ReadPictureTableBlock},
    {BlockScreenVariantTable, ReadScreenVariantsBlock}, {BlockBackgroundPicture, ReadBackgroundPictureBlock},
    {BlockBackgroundTitle, ReadBackgroundTitleBlock},   {BlockBackgroundTitleStyle, ReadTitleStyleBlock},
    {BlockLanguagePack, ReadLanguagePackBlock},         {BlockFileTable, ReadFileTableBlock},
    {BlockIniEntryList, ReadSystemListBlock},           {BlockRegistryEntryList, ReadSystemListBlock},
    {BlockFilePatchList, ReadSystemListBlock},          {BlockUninstallRecords, ReadUninstallRecordsBlock},
    {BlockLanguageNames, ReadLanguageNamesBlock},
};

// The start preset is read raw, whatever its flags say, as the engine does.
void ReadStartPreset(ReadBlockInfo* block, uint64_t payload, SetupContents* contents) {
    // hasPreset is set even when four bytes do not fit in the file, and then the preset keeps its
    // default of kNoPresetPage and 0. The copy ignores header.length.
    contents->hasPreset = true;
    if (payload + 4 <= contents->bytes.size()) memcpy(&contents->preset, contents->bytes.data() + payload, 4);
    block->unpackedSize = block->header.length;
}

// The setup options are read raw too; a payload shorter than four bytes asks for nothing.
void ReadSetupOptions(ReadBlockInfo* block, uint64_t payload, SetupContents* contents) {
    contents->hasOptions = true;
    // Unlike the preset, the options also need a length of at least 4, so a short payload keeps
    // options at 0.
    if (block->header.length >= 4 && payload + 4 <= contents->bytes.size())
        memcpy(&contents->options, contents->bytes.data() + payload, 4);
    block->unpackedSize = block->header.length;
}

// The area record ends the walk: the FileDataArea's u32 size follows its header, then the data.
void ReadAreaRecord(const ReadBlockInfo& block, uint64_t pos, SetupContents* contents) {
    // `pos` is the payload offset: the u32 area size sits there and the area data follows at pos +
    // 4. All positions are kept as u32.
    const std::vector<uint8_t>& bytes = contents->bytes;
    contents->hasArea = true;
    contents->areaRecordOffset = block.offset;
    contents->areaHeaderLength = block.header.length;
    contents->areaSizePos = uint32_t(pos);
    contents->areaStart = uint32_t(pos + 4);
    if (pos + 4 > bytes.size()) {
        contents->problems.push_back("the file ends inside the area size" + At(uint32_t(pos)));
        return;
    }
    memcpy(&contents->areaSize, bytes.data() + pos, 4);
    // The sum is taken in 64 bits so it cannot wrap. The overrun is not reported when a
    // StartPreset was read.
    if (uint64_t(contents->areaStart) + contents->areaSize > bytes.size() && !contents->hasPreset)
        contents->problems.push_back("the FileDataArea of " + std::to_string(contents->areaSize) +
                                     " bytes runs past the end of the file");
}

// What the engine refuses in the order of the LanguagePacks once every block is read.
void CheckLanguageOrderProblems(const BlockWalk& walk, SetupContents* contents) {
    int language = 0;
    // With no preset, presetLanguage keeps its default of 0. At most one language-order problem is
    // reported.
    switch (CheckLanguageOrder(walk.order, contents->preset.presetLanguage, &language)) {
        case NoLanguage:
            contents->problems.push_back("no LanguagePack");
            break;
        case LanguageWithoutFileTable:
            contents->problems.push_back("language " + std::to_string(language) + " has no FileTable");
            break;
        case PresetLanguageMissing:
            contents->problems.push_back("the StartPreset selects language " +
                                         std::to_string(contents->preset.presetLanguage) + " of " +
                                         std::to_string(walk.order.count));
            break;
        default:
            break;
    }
}

}  // namespace

// FindLanguageName gives a byte offset into the block, or a negative value. Each name is read two
// bytes at a time, low byte first, until a zero unit; e.g. bytes 41 00 42 00 00 00 give "AB".
std::string WideLanguageName(const SetupContents& contents, size_t index) {
    const std::vector<uint8_t>& names = contents.languageNames;
    int32_t at = FindLanguageName(names.data(), uint32_t(names.size()), int(index));
    if (at < 0) return std::string();
    std::u16string name;
    for (size_t i = size_t(at); names[i] | names[i + 1]; i += 2)
        name.push_back(char16_t(names[i] | names[i + 1] << 8));
    return Utf16ToUtf8(name);
}

// Copies up to n bytes from kMagicSearchStart into a zeroed window. Every start position below n
// is compared, and the 8 zero bytes past n give the last comparisons zeros to meet. The result is
// a file offset.
int64_t FindMagic(const std::vector<uint8_t>& bytes) {
    // Like the engine: search min(file size, 198,988) bytes from byte 1012, zeros past the end.
    size_t n = std::min<size_t>(bytes.size(), kMagicSearchLength);
    uint8_t magic[kInstallDataMagicSize];
    GetInstallDataMagic(magic);
    std::vector<uint8_t> window(n + 8, 0);
    // A file no longer than kMagicSearchStart leaves the window all zeros.
    if (bytes.size() > kMagicSearchStart) {
        size_t available = std::min(n, bytes.size() - kMagicSearchStart);
        memcpy(window.data(), bytes.data() + kMagicSearchStart, available);
    }
    for (size_t i = 0; i < n; ++i)
        if (memcmp(window.data() + i, magic, kInstallDataMagicSize) == 0)
            return int64_t(kMagicSearchStart + i);
    return -1;
}

// Thin wrapper that exposes LayoutControlBox through this reader's interface.
ControlBox ControlBoxOf(const SetupLayoutHeader& layout, const ControlRecord& record) {
    return LayoutControlBox(layout, record);
}

// On a read failure the contents are reset to empty and `why` holds ReadWholeFile's reason; a
// malformed file still returns true.
bool ReadSetupFile(const std::string& path, SetupContents* contents, std::string* why) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, why)) {
        *contents = SetupContents();
        return false;
    }
    ReadSetupBytes(std::move(bytes), contents);
    return true;
}

void ReadSetupBytes(std::vector<uint8_t> file, SetupContents* contents) {
    *contents = SetupContents();
    contents->bytes = std::move(file);
    contents->signature = ReadPeSignature(contents->bytes);
    const std::vector<uint8_t>& bytes = contents->bytes;
    std::vector<std::string>& problems = contents->problems;

    contents->magicOffset = FindMagic(bytes);
    if (contents->magicOffset < 0) {
        problems.push_back("no install data: the magic is not within bytes 1012 to 199,999");
        return;
    }
    // The block headers start right after the magic.
    contents->recordsOffset = uint32_t(contents->magicOffset) + kInstallDataMagicSize;
    BlockWalk walk = StartBlockWalk(contents->recordsOffset, bytes.size());
    for (;;) {
        // HeaderFits tests whether a whole block header still fits at walk.position.
        if (!HeaderFits(walk)) {
            problems.push_back("the file ends before the area record" + At(uint32_t(walk.position)));
            break;
        }
        ReadBlockInfo block;
        block.offset = uint32_t(walk.position);
        memcpy(&block.header, bytes.data() + walk.position, sizeof block.header);
        const DataBlockHeader& h = block.header;
        BlockAt at;
        // NextBlock advances the walk and classifies the block; `at` gets the payload offset, the
        // language slot and any ordering fault.
        int step = NextBlock(&walk, h, &at);

        // The area record is listed and ends the walk, so bytes after it are never read as blocks.
        if (step == StepArea) {
            ReadAreaRecord(block, at.payloadOffset, contents);
            contents->blocks.push_back(block);
            break;
        }
        // A block whose payload runs past the file is reported but not listed.
        if (step == StepEnded) {
            problems.push_back(BlockName(h.id) + At(block.offset) + " runs past the end of the file");
            break;
        }
        // Out-of-order blocks are reported and listed without being decoded, and the walk goes on.
        if (step == StepOutOfOrder)
            problems.push_back(at.fault == TooManyLanguages ? "more than 16 LanguagePacks" + At(block.offset)
                                                            : BlockName(h.id) + At(block.offset) +
                                                                  " comes before the first LanguagePack");
        if (step == StepEmpty || step == StepOutOfOrder) {
            contents->blocks.push_back(block);
            continue;
        }
        // The preset and the options are read raw, bypassing DecodeBlock, so a compressed flag on
        // them has no effect.
        if (h.id == BlockStartPreset || h.id == BlockSetupOptions) {
            if (h.id == BlockStartPreset)
                ReadStartPreset(&block, at.payloadOffset, contents);
            else
                ReadSetupOptions(&block, at.payloadOffset, contents);
            contents->blocks.push_back(block);
            continue;
        }
        // A block with an unknown id is listed, with its stored length as the unpacked size.
        if (NameOf(kBlockNames, h.id) == nullptr) {
            block.unpackedSize = h.length;  // listed, never decoded
            contents->blocks.push_back(block);
            continue;
        }
        DecodeBlock(bytes, uint32_t(at.payloadOffset), &block);
        // A block that cannot be decoded is listed and then ends the walk, so blocks after it are
        // not listed.
        if (!block.decoded) {
            problems.push_back(BlockName(h.id) + At(block.offset) + " cannot be decoded: " + block.error);
            contents->blocks.push_back(block);
            break;
        }
        // A named block with no entry in kBlockReaders is decoded and listed only.
        for (const BlockReader& reader : kBlockReaders)
            if (reader.id == h.id) reader.read(&block, at.slot, contents);
        contents->blocks.push_back(block);
    }
    // These whole-file checks run however the walk ended; only a missing magic returns before
    // them.
    CheckPagesHaveFrames(contents);
    CheckLanguageOrderProblems(walk, contents);
}
