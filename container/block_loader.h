// The block loader: finds the install data appended to the setup file and reads its blocks.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "format/install_data.h"
#include "model/language_pack.h"

// ReadBlock results (the non-zero ones double as message indexes of section 7).
enum BlockResult {
    BlockOk = 0,
    BlockReadFailed = 1,
    BlockNoMemory = 5,
    BlockFolderNoMemory = 12,
    BlockInvalid = 31,
};

// One language: its pack, its install folder and its per-language blocks.
struct LanguageSlot {
    uint8_t* packRecord;
    uint32_t packSize;
    LanguagePack pack;
    char* installFolder;  // 260 characters
    uint8_t* fileTable;
    uint32_t fileTableSize;
    uint8_t* systemLists[3];      // by SystemList: INI entries, registry entries, file patches;
    uint32_t systemListSizes[3];  // held descrambled and checked
    uint8_t* uninstallRecords;
    uint32_t uninstallRecordsSize;
};

// Everything the loader read; owned by it until FreeInstallData. Absent blocks stay null.
struct InstallDataState {
    uint8_t* setupLayout;
    uint32_t setupLayoutSize;
    const SetupLayoutHeader* layout;                     // setupLayout as a record
    const PageFrameRecord* pageFrames[kPageFrameSlots];  // by PageType, null = none
    uint8_t* pictureTable;
    uint32_t pictureTableSize;
    uint8_t* backgroundPicture;
    uint32_t backgroundPictureSize;
    char* backgroundTitle;
    uint8_t* backgroundTitleStyle;
    uint32_t backgroundTitleStyleSize;
    uint8_t* uninstallerImage;
    uint32_t uninstallerImageSize;

    LanguageSlot slots[kMaxLanguages];
    int languageCount;

    uint16_t presetPage;      // kNoPresetPage unless a StartPreset was read
    bool presetFlag;          // a StartPreset was read
    uint16_t presetLanguage;  // the language slot to start with (0 without a StartPreset)
    uint32_t setupOptions;    // SetupOptionBits of a SetupOptions block, 0 without one
    uint8_t* languageNames;   // the LanguageNames block (UTF-16 names; FindLanguageName), or null
    uint32_t languageNamesSize;

    uint32_t areaSizePos;  // file offset of the u32 area size
    uint32_t areaStart;    // areaSizePos + 4: where the FileDataArea starts
    uint32_t areaSize;
};

extern InstallDataState Data;

// Offset of the first record after the magic, or -1 when the magic is not within bytes
// 1012 .. 199,999 of the file.
int32_t FindInstallData(HANDLE file);

// Reads the payload that follows `header` (the file is positioned right after it). `size`
// (optional) receives the unpacked size, also when the read fails. Returns a BlockResult.
// Every buffer carries one extra zero byte after its payload.
int ReadBlock(HANDLE file, const DataBlockHeader& header, uint8_t** payload, uint32_t* size);

// LoadInstallData results.
enum LoadResult {
    LoadFailed = 0,    // missing, unreadable or refused install data: nothing to show a text with
    LoadUsable = 1,    // loaded and usable
    LoadUnusable = 2,  // loaded with its languages, but its data area is unusable (text 7/31)
};

// Reads the install data of sourcePath (a LoadResult). Selects no language and shows nothing:
// the caller looks up the remembered folders, selects Data.presetLanguage and reports.
int LoadInstallData();

// Releases everything LoadInstallData read (safe after a failed or partial load). The caller
// leaves no language current first.
void FreeInstallData();

// A NUL-terminated string of the SetupLayout at `offset`, or null for 0 / no layout.
const char* LayoutString(uint32_t offset);
