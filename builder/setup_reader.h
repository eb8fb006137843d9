// Reading a setup file the way the engine does, for `inspect`: the magic, the blocks, the
// languages with their texts and file tables, and the FileDataArea.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/authenticode.h"
#include "builder/file_table_entry.h"
#include "builder/picture_files.h"
#include "format/install_data.h"
#include "format/install_data_checks.h"

struct ReadBlockInfo {
    uint32_t offset = 0;  // file offset of the header
    DataBlockHeader header = {};
    uint32_t unpackedSize = 0;   // the stored u32 for compressed blocks, else the length
    uint8_t method = 0;          // stream method of a compressed block
    std::vector<uint8_t> value;  // the decoded value (when it could be decoded)
    bool decoded = false;
    std::string error;  // why it could not be decoded
    int language = -1;  // slot of a LanguagePack or per-language block
};

// One record of an INI, registry or file-patch list, as the engine reads it.
struct ReadListRecord {
    uint32_t offset = 0;  // in the descrambled list
    uint8_t flags = 0;
    uint32_t root = 0;                 // registry: RootKeyIndex
    uint32_t position = 0;             // patch: Offset (kPatchAfterMarker: after the marker)
    std::vector<std::string> strings;  // INI: file, section, key, value; registry: key path,
                                       // value name, data; patch: file, text
    std::string marker;                // patch
};

struct ReadList {
    bool present = false;                 // the language has the block
    uint32_t count = 0;                   // the record count as stored
    std::vector<ReadListRecord> records;  // those that lie wholly inside the list
};

struct ReadLanguage {
    LanguagePackHeader header = {};
    std::string title, name, defaultFolder;
    std::string folderRegKey, folderRegValue, folderIniFile, folderIniSection, folderIniKey;
    std::vector<uint8_t> pages;  // up to the 0xFF terminator
    bool sectionPresent[kTextSectionCount] = {};
    std::vector<std::string> texts[kTextSectionCount];
    bool hasFileTable = false;
    std::vector<FileTableEntry> files;
    bool hasUninstallRecords = false;
    std::vector<uint8_t> uninstallRecords;  // the payload of block 5189, as the engine copies it
    ReadList lists[3];                      // by SystemList, descrambled
};

struct ReadPageFrame {
    int pageType = 0;
    uint32_t offset = 0;  // in the SetupLayout
    PageFrameRecord frame = {};
    std::vector<ControlRecord> bannerControls;
    std::vector<ControlRecord> pageControls;
};

struct ReadPicture {
    uint32_t index = 0;   // 1-based, as page frames name it
    uint32_t offset = 0;  // in the PictureTable
    DibInfo info;
};

struct SetupContents {
    std::vector<uint8_t> bytes;  // the whole file
    PeSignature signature;       // of the setup file
    int64_t magicOffset = -1;
    uint32_t recordsOffset = 0;
    std::vector<ReadBlockInfo> blocks;

    bool hasLayout = false;
    SetupLayoutHeader layout = {};
    std::string installedKeyPath, requiredPath, downloadBase;
    std::vector<ControlRecord> buttonBarControls;
    std::vector<ReadPageFrame> pageFrames;  // the frames of page kinds, by PageType

    bool hasPictureTable = false;
    uint32_t pictureSlots = 0;
    std::vector<ReadPicture> pictures;  // the slots that hold a picture

    // The full-screen background: the screen sizes of the pictures, the pictures in container
    // order (their DIBs after the 14-byte file header), the title and its style.
    bool hasScreenVariants = false;
    std::vector<ScreenVariant> screenVariants;
    std::vector<DibInfo> backgroundPictures;
    bool hasBackgroundTitle = false;
    std::string backgroundTitle;
    bool hasTitleStyle = false;
    BackgroundTitleStyle titleStyle = {};

    bool hasPreset = false;
    StartPresetRecord preset = {kNoPresetPage, 0};
    bool hasOptions = false;
    uint32_t options = 0;  // SetupOptionBits
    bool hasLanguageNames = false;
    std::vector<uint8_t> languageNames;  // the LanguageNames block's value (UTF-16 names)

    std::vector<ReadLanguage> languages;

    bool hasArea = false;
    uint32_t areaRecordOffset = 0;
    uint32_t areaHeaderLength = 0;
    uint32_t areaSizePos = 0;
    uint32_t areaStart = 0;
    uint32_t areaSize = 0;

    std::vector<std::string> problems;  // what the engine would refuse
};

// A control's place as the engine creates it in its parent window (LayoutControlBox).
ControlBox ControlBoxOf(const SetupLayoutHeader& layout, const ControlRecord& record);

// Reads and parses a setup file. False only when the file cannot be read (why in `why`, as
// ReadWholeFile gives it); a malformed container is described in `contents->problems`.
bool ReadSetupFile(const std::string& path, SetupContents* contents, std::string* why = nullptr);

// The same for the bytes of a setup file.
void ReadSetupBytes(std::vector<uint8_t> bytes, SetupContents* contents);

// Finds the magic as the engine does (bytes 1012 .. 199,999); -1 when it is not there.
// Language `index`'s name from the LanguageNames block, in UTF-8; empty when the block has none
// for it (the engine then shows the pack's LanguageName).
std::string WideLanguageName(const SetupContents& contents, size_t index);

int64_t FindMagic(const std::vector<uint8_t>& bytes);
