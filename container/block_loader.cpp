/*
 * Finds the install data appended to the setup file by searching for its magic, then walks its
 * blocks one header at a time and keeps what it uses in the global Data. ReadBlock is the one
 * payload reader for stored and compressed blocks, and ReadInto wraps it so that a repeated block
 * replaces the earlier buffer. LoadInstallData resets Data and lets the block walk decide each
 * step. It hands per-language blocks to the slot the walk names and stops after the area record,
 * which also sets up the data stream. FreeInstallData releases what a load allocated, and
 * LayoutString reads strings out of the checked layout.
 */
#include "container/block_loader.h"

#include <string.h>

#include "container/data_stream.h"
#include "base/files.h"
#include "container/screen_variant.h"
#include "container/streams.h"
#include "format/block_walk.h"
#include "format/install_data_checks.h"
#include "format/system_lists.h"
#include "base/run_state.h"

// Shared state: every load step below writes into it, and FreeInstallData walks the same fields to
// release them.
InstallDataState Data;

namespace {

// Checks the SetupLayout and points Data.layout and Data.pageFrames into it. False refuses the
// install data.
bool FixUpSetupLayout() {
    // Cleared first so that a refused layout leaves no frame pointers behind, since
    // CheckSetupLayout is given this table to fill.
    memset(Data.pageFrames, 0, sizeof Data.pageFrames);
    bool ok = CheckSetupLayout(Data.setupLayout, Data.setupLayoutSize, Data.pageFrames);
    // Data.layout stays null for a refused layout, and LayoutString tests exactly that before
    // reading any string.
    Data.layout = ok ? reinterpret_cast<const SetupLayoutHeader*>(Data.setupLayout) : nullptr;
    return ok;
}

// Reads a once-only block, replacing one read earlier.
int ReadInto(HANDLE file, const DataBlockHeader& header, uint8_t** payload, uint32_t* size) {
    // Freeing first makes a second block of the same id replace the first instead of holding both;
    // ReadBlock then nulls the pointer, so a failed read leaves the field empty.
    BufferFree(payload);
    return ReadBlock(file, header, payload, size);
}

// Block 5182: fills the language slot that TakeBlockInOrder opened.
int LoadLanguagePack(HANDLE file, const DataBlockHeader& header, int slotIndex) {
    LanguageSlot& slot = Data.slots[slotIndex];
    Data.languageCount = slotIndex + 1;  // so that FreeInstallData releases a partial slot too
    int result = ReadBlock(file, header, &slot.packRecord, &slot.packSize);
    if (result != BlockOk) return result;
    // FixUpLanguagePack fills slot.pack from the record; when it refuses the record, the whole
    // load stops with BlockInvalid.
    if (!FixUpLanguagePack(slot.packRecord, slot.packSize, &slot.pack)) return BlockInvalid;
    // Each loaded language gets a zeroed folder buffer of kPathSize; running out of memory here
    // has its own result.
    if (!BufferAllocZeroed(&slot.installFolder, kPathSize)) return BlockFolderNoMemory;
    return BlockOk;
}

// Blocks 5178, 5184, 5185, 5186, 5189: read into the slot of the preceding LanguagePack.
int LoadLanguageBlock(HANDLE file, const DataBlockHeader& header, int slotIndex) {
    LanguageSlot& slot = Data.slots[slotIndex];
    // Only the five per-language ids reach this switch from LoadInstallData, so the default case
    // stands for BlockUninstallRecords.
    switch (header.id) {
        case BlockFileTable: {
            int result = ReadInto(file, header, &slot.fileTable, &slot.fileTableSize);
            // The file table is checked only after a complete read; a read error is returned
            // unchanged.
            if (result == BlockOk && !CheckFileTable(slot.fileTable, slot.fileTableSize)) return BlockInvalid;
            return result;
        }
        case BlockIniEntryList:
        case BlockRegistryEntryList:
        case BlockFilePatchList: {
            // Descrambled here, once, and refused when a counted record leaves the list.
            SystemList kind = SystemList(header.id - BlockIniEntryList);
            // kind is the id's distance from BlockIniEntryList, so the three list ids must stay
            // consecutive in this order to index systemLists.
            int result = ReadInto(file, header, &slot.systemLists[kind], &slot.systemListSizes[kind]);
            if (result == BlockOk &&
                !DescrambleAndCheckList(slot.systemLists[kind], slot.systemListSizes[kind], kind))
                return BlockInvalid;
            return result;
        }
        default:
            return ReadInto(file, header, &slot.uninstallRecords, &slot.uninstallRecordsSize);
    }
}

// Block 5188: the chosen variant's countdown, or `countdown` unchanged for an empty table.
int ChooseVariantCountdown(HANDLE file, const DataBlockHeader& header, int* countdown) {
    uint8_t* table = nullptr;
    uint32_t size = 0;
    int result = ReadBlock(file, header, &table, &size);
    if (result != BlockOk) return result;
    // The payload is a u32 count followed by ScreenVariant records; a payload shorter than 4 bytes
    // counts as an empty table.
    uint32_t count = 0;
    if (size >= 4) memcpy(&count, table, 4);
    // room is the number of whole records after the count: with 3 whole records plus 2 stray bytes
    // room is 3, and a stated count of 5 is cut to 3.
    uint32_t room = size >= 4 ? (size - 4) / sizeof(ScreenVariant) : 0;
    if (count > room) count = room;  // a count beyond the payload is cut to what is there
    if (count > 0) {
        int chosen = ChooseScreenVariant(reinterpret_cast<const ScreenVariant*>(table + 4), count,
                                         GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        // The chosen index becomes the countdown: with 2, the first two background pictures are
        // passed over and the third is loaded.
        if (chosen != kNoScreenVariant) *countdown = chosen;
    }
    // The table is only consulted, never kept, so every path past a successful read frees it here.
    BufferFree(&table);
    return BlockOk;
}

}  // namespace

int32_t FindInstallData(HANDLE file) {
    uint32_t fileSize = FileSize(file);
    // The window starts at kMagicSearchStart; n is capped by the file size, not by the bytes past
    // the start, so a short file gives a short read.
    uint32_t n = fileSize < kMagicSearchLength ? fileSize : kMagicSearchLength;
    uint8_t* buffer = nullptr;
    // The 8 extra zeroed bytes are what a compare near the end of the window reads instead of file
    // data; an allocation failure reports -1 like a missing magic.
    if (!BufferAllocZeroed(&buffer, n + 8)) return -1;
    int32_t found = -1;
    if (FileSeek(file, kMagicSearchStart, FILE_BEGIN)) {
        DWORD got = 0;
        ReadFile(file, buffer, n, &got, nullptr);  // a short read leaves zeros
        uint8_t magic[kInstallDataMagicSize];
        GetInstallDataMagic(magic);
        for (uint32_t i = 0; i < n; ++i) {
            if (memcmp(buffer + i, magic, sizeof magic) == 0) {
                // The result is the offset just past the magic: a match at window index 20 gives
                // kMagicSearchStart + 20 + the magic's size.
                found = int32_t(kMagicSearchStart + i + sizeof magic);
                break;
            }
        }
    }
    BufferFree(&buffer);
    return found;
}

int ReadBlock(HANDLE file, const DataBlockHeader& header, uint8_t** payload, uint32_t* size) {
    *payload = nullptr;
    // A compressed payload starts with its u32 unpacked size; header.length counts those 4 bytes,
    // and the rest is the stream, method byte first.
    bool compressed = (header.flags & BlockCompressed) != 0;
    uint32_t unpacked = header.length;
    if (compressed) {
        if (FileReadExact(file, &unpacked, 4) != FileOk) {
            if (size) *size = 0;
            return BlockReadFailed;
        }
    }
    // The size is reported before the checks below, so the caller sees the stated size also for a
    // refused block.
    if (size) *size = unpacked;
    if (compressed && header.length <= 4) return BlockInvalid;  // no room for a method byte
    // Sizes from 0x7FFFFFFF up are refused before any allocation, which keeps the + 1 for the
    // guard byte from overflowing.
    if (unpacked >= 0x7FFFFFFF) return BlockNoMemory;

    uint8_t* buffer = nullptr;
    if (compressed) {
        // The stated size is only a limit: the stream must deliver exactly that many bytes.
        HANDLE input = file;
        uint32_t produced = 0;
        // Example: a length of 100 and a stated size of 5000 give a 96-byte stream that must
        // decode to exactly 5000 bytes; fewer is refused.
        if (DecompressToMemory(&buffer, &input, unpacked, header.length - 4, &produced) != StreamOk ||
            produced != unpacked) {
            BufferFree(&buffer);
            return BlockInvalid;
        }
    } else {
        // A stored payload lies in the file: a length beyond its end is never allocated.
        if (unpacked > FileSize(file) - FileTell(file)) return BlockReadFailed;
        if (!BufferAllocZeroed(&buffer, unpacked + 1)) return BlockNoMemory;  // + a guard NUL
        if (FileReadExact(file, buffer, unpacked) != FileOk) {
            BufferFree(&buffer);
            return BlockReadFailed;
        }
    }
    *payload = buffer;
    return BlockOk;
}

int LoadInstallData() {
    // Data starts all null, so the buffers of an earlier load must have been released by
    // FreeInstallData first.
    memset(&Data, 0, sizeof Data);
    Data.presetPage = kNoPresetPage;
    // After a restart the picture table, the background pictures and the screen-variant table are
    // not read, and the data area is judged differently.
    bool afterRestart = Run.restartLanguage != 0;

    // dataPath starts as the setup file itself; the data stream later renames it for each volume.
    lstrcpynA(Run.dataPath, Run.sourcePath, kPathSize);
    HANDLE file = FileOpenRead(Run.dataPath);
    if (file == INVALID_HANDLE_VALUE) return LoadFailed;
    int32_t first = FindInstallData(file);
    if (first < 0 || !FileSeek(file, uint32_t(first), FILE_BEGIN)) {
        FileClose(&file);
        return LoadFailed;
    }

    // Each pass seeks to walk.position, so a case that reads none or only part of its payload does
    // not shift where the next header is read.
    BlockWalk walk = StartBlockWalk(uint32_t(first), FileSize(file));
    int variantCountdown = -1;
    uint16_t presetLanguage = 0;
    int error = 0;
    bool usable = false;
    for (;;) {
        DataBlockHeader header;
        BlockAt at;
        if (!FileSeek(file, uint32_t(walk.position), FILE_BEGIN) ||
            FileReadExact(file, &header, sizeof header) != FileOk) {
            error = BlockReadFailed;
            break;
        }
        int step = NextBlock(&walk, header, &at);
        // A StepEmpty block is passed over without reading a payload.
        if (step == StepEmpty) continue;
        if (step == StepEnded || step == StepOutOfOrder) {
            error = step == StepEnded ? BlockReadFailed : BlockInvalid;
            break;
        }
        int slot = at.slot;

        switch (header.id) {
            case BlockSetupLayout:
                error = ReadInto(file, header, &Data.setupLayout, &Data.setupLayoutSize);
                if (error == BlockOk && !FixUpSetupLayout()) error = BlockInvalid;
                break;
            case BlockPictureTable:
                if (afterRestart) break;
                error = ReadInto(file, header, &Data.pictureTable, &Data.pictureTableSize);
                if (error == BlockOk && !CheckPictureTable(Data.pictureTable, Data.pictureTableSize))
                    error = BlockInvalid;
                break;
            case BlockBackgroundPicture:
                if (afterRestart) break;
                // variantCountdown is -1 until a variant table chose a picture, so without a
                // table, or after the chosen picture, pictures are passed over; a positive count
                // skips that many first.
                if (variantCountdown == 0) {
                    error = ReadInto(file, header, &Data.backgroundPicture, &Data.backgroundPictureSize);
                    // The picture is a bitmap file: its 14-byte file header, then a packed DIB.
                    if (error == BlockOk && (Data.backgroundPictureSize < kBitmapFileHeaderSize ||
                                             !CheckDib(Data.backgroundPicture + kBitmapFileHeaderSize,
                                                       Data.backgroundPictureSize - kBitmapFileHeaderSize)))
                        error = BlockInvalid;
                    variantCountdown = -1;
                } else if (variantCountdown > 0) {
                    variantCountdown--;
                }
                break;
            case BlockBackgroundTitle:
                // No size is kept: the guard NUL that ReadBlock adds makes the title a terminated
                // string.
                error = ReadInto(file, header, reinterpret_cast<uint8_t**>(&Data.backgroundTitle), nullptr);
                break;
            case BlockBackgroundTitleStyle:
                error = ReadInto(file, header, &Data.backgroundTitleStyle, &Data.backgroundTitleStyleSize);
                if (error == BlockOk) {
                    if (Data.backgroundTitleStyleSize < sizeof(BackgroundTitleStyle))
                        error = BlockInvalid;
                    else  // the font's face name is used as a string
                        reinterpret_cast<BackgroundTitleStyle*>(Data.backgroundTitleStyle)
                            ->font.faceName[31] = 0;
                }
                break;
            case BlockUninstallerImage:
                error = ReadInto(file, header, &Data.uninstallerImage, &Data.uninstallerImageSize);
                break;
            case BlockFileTable:
            case BlockIniEntryList:
            case BlockRegistryEntryList:
            case BlockFilePatchList:
            case BlockUninstallRecords:
                error = LoadLanguageBlock(file, header, slot);
                break;
            case BlockStartPreset:
                // A start preset alone makes the load usable, whatever the area record says; its
                // page and language are two raw u16 values, not a ReadBlock payload.
                Data.presetFlag = true;
                usable = true;
                if (FileReadExact(file, &Data.presetPage, 2) != FileOk ||
                    FileReadExact(file, &presetLanguage, 2) != FileOk)
                    error = BlockReadFailed;
                break;
            case BlockSetupOptions:
                // Read raw like the preset; a shorter payload asks for nothing.
                if (header.length >= sizeof Data.setupOptions &&
                    FileReadExact(file, &Data.setupOptions, sizeof Data.setupOptions) != FileOk)
                    error = BlockReadFailed;
                break;
            case BlockLanguageNames:
                error = ReadInto(file, header, &Data.languageNames, &Data.languageNamesSize);
                break;
            case BlockLanguagePack:
                error = LoadLanguagePack(file, header, slot);
                break;
            case BlockScreenVariantTable:
                if (!afterRestart) error = ChooseVariantCountdown(file, header, &variantCountdown);
                break;
            case BlockAreaRecord: {
                // The area record's payload is its u32 size, read in place; areaSizePos is the
                // current position, just past the header.
                Data.areaSizePos = FileTell(file);
                Data.areaStart = Data.areaSizePos + 4;
                if (FileReadExact(file, &Data.areaSize, 4) != FileOk) error = BlockReadFailed;
                InitDataStream(Data.areaSize);
                uint64_t fileSize = FileSize(file);
                // Example: areaStart 50,000 and areaSize 20,000 need a file of at least 70,000
                // bytes; after a restart the file must instead end exactly at areaStart.
                if (afterRestart)
                    usable = usable || fileSize == Data.areaStart;
                else
                    usable = usable || uint64_t(Data.areaStart) + Data.areaSize <= fileSize;
                break;
            }
            default:
                break;  // ids without a use are skipped by their length
        }
        // The area record is the last block the walk reads; the area's data follows it.
        if (error != 0 || step == StepArea) break;
    }
    FileClose(&file);
    if (error != 0) return LoadFailed;

    // Install data without a language, or preset to a language it does not have, has no texts
    // to show anything with; a language without its file table (lost, or its id damaged) would
    // install nothing and report success. Both are refused like broken data.
    int language;
    if (CheckLanguageOrder(walk.order, presetLanguage, &language) != LanguagesInOrder) return LoadFailed;
    Data.presetLanguage = presetLanguage;
    return usable ? LoadUsable : LoadUnusable;
}

void FreeInstallData() {
    BufferFree(&Data.pictureTable);
    BufferFree(&Data.backgroundPicture);
    BufferFree(&Data.uninstallerImage);
    BufferFree(&Data.languageNames);
    BufferFree(&Data.backgroundTitleStyle);
    BufferFree(&Data.backgroundTitle);
    BufferFree(&Data.setupLayout);
    // layout and pageFrames point into setupLayout, so they are cleared along with it.
    Data.layout = nullptr;
    memset(Data.pageFrames, 0, sizeof Data.pageFrames);
    // Only slots below languageCount are visited; LoadLanguagePack raises the count before
    // reading, so a slot whose load stopped midway is freed too.
    for (int k = 0; k < Data.languageCount; ++k) {
        LanguageSlot& slot = Data.slots[k];
        for (uint8_t*& list : slot.systemLists) BufferFree(&list);
        BufferFree(&slot.fileTable);
        BufferFree(&slot.packRecord);
        BufferFree(&slot.installFolder);
        BufferFree(&slot.uninstallRecords);
    }
    Data.languageCount = 0;
}

// The string lies inside setupLayout at that offset; a null Data.layout covers both a missing and
// a refused layout.
const char* LayoutString(uint32_t offset) {
    if (!Data.layout || offset == 0) return nullptr;
    return reinterpret_cast<const char*>(Data.setupLayout + offset);
}
