// On-disk records of the install data, shared by the setup engine and the builder.
//
// A setup file is the engine image followed by its install data:
//
//   +---------------------------+  offset 0
//   | engine image (PE file)    |  never parsed by the loader
//   +---------------------------+  somewhere in bytes 1012 .. 199,994
//   | magic "wwgT)H" (6 bytes)  |
//   +---------------------------+
//   | DataBlock                 |  8-byte DataBlockHeader + payload, any number of them;
//   | DataBlock                 |  per-language blocks follow their LanguagePack
//   | ...                       |
//   +---------------------------+
//   | area record (id 0x7F7F)   |  8-byte header
//   | area size (u32)           |  bytes of the FileDataArea in this file
//   +---------------------------+  areaStart
//   | FileDataArea              |  compressed file streams, to the end of the file;
//   |                           |  continued in setup.D01, setup.D02, ... when split
//   +---------------------------+
//
// A compressed payload (DataBlockHeader.flags & BlockCompressed) is a u32 unpacked size
// followed by a stream: one method byte (StreamZlib or StreamBzip2) and the coded data.
//
// All integers are little-endian. Every record is packed and its size checked below, so the
// engine (i686, mingw) and the builder (host) agree byte for byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

// ---------------------------------------------------------------------------------------------
// Container

// The magic "wwgT)H" (77 77 67 54 29 48) is kept masked: stored as it stands, it would be part
// of the engine image and the search would find the engine's own copy instead of the data.
static const int kInstallDataMagicSize = 6;
static const uint8_t kInstallDataMagicMask = 0x5A;
static const uint8_t kInstallDataMagicMasked[kInstallDataMagicSize] = {0x77 ^ 0x5A, 0x77 ^ 0x5A, 0x67 ^ 0x5A,
                                                                       0x54 ^ 0x5A, 0x29 ^ 0x5A, 0x48 ^ 0x5A};

// Writes the real magic into `out` (6 bytes).
inline void GetInstallDataMagic(uint8_t* out) {
    for (int i = 0; i < kInstallDataMagicSize; ++i) {
        volatile uint8_t masked = kInstallDataMagicMasked[i];  // keeps the compiler from folding it
        out[i] = uint8_t(masked ^ kInstallDataMagicMask);
    }
}
static const uint32_t kMagicSearchStart = 1012;     // first file offset the magic may start at
static const uint32_t kMagicSearchLength = 198988;  // bytes searched from kMagicSearchStart
static const uint32_t kMagicLastStart = kMagicSearchStart + kMagicSearchLength - 6;  // 199,994

enum BlockId : uint16_t {
    BlockSetupLayout = 5173,
    BlockPictureTable = 5174,
    BlockBackgroundPicture = 5175,
    BlockBackgroundTitle = 5176,
    BlockFileTable = 5178,
    BlockStartPreset = 5179,
    BlockBackgroundTitleStyle = 5181,
    BlockLanguagePack = 5182,
    BlockUninstallerImage = 5183,
    BlockIniEntryList = 5184,
    BlockRegistryEntryList = 5185,
    BlockFilePatchList = 5186,
    BlockScreenVariantTable = 5188,
    BlockUninstallRecords = 5189,
    BlockSetupOptions = 5190,   // an extension: SetupOptionBits, see below
    BlockLanguageNames = 5191,  // an extension: the languages' names in UTF-16, see below
    BlockAreaRecord = 32639,    // 0x7F7F: ends the records; the area size follows
};

enum DataBlockFlags : uint16_t {
    BlockCompressed = 0x0001,  // payload = u32 unpacked size + stream
    BlockLogEnd = 0x0002,      // closing record of an uninstall log; ignored by the loader
};

#pragma pack(push, 1)

struct DataBlockHeader {
    uint16_t id;      // BlockId
    uint16_t flags;   // DataBlockFlags
    uint32_t length;  // stored payload bytes (for the area record: the area size again)
};
static_assert(sizeof(DataBlockHeader) == 8, "DataBlockHeader is 8 bytes");

// Block 5179: its first four stored bytes, read raw.
struct StartPresetRecord {
    uint16_t presetPage;      // PageType shown alone instead of the sequence; 0xFFFF = none
    uint16_t presetLanguage;  // language slot selected when loading ends
};
static_assert(sizeof(StartPresetRecord) == 4, "StartPresetRecord is 4 bytes");

// Block 5188: u32 count, then count of these; pair k describes the k-th BackgroundPicture.
struct ScreenVariant {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(ScreenVariant) == 8, "ScreenVariant is 8 bytes");

#pragma pack(pop)

static const uint16_t kNoPresetPage = 0xFFFF;

// Block 5190 (once, before the first LanguagePack): the behaviours a setup asks for beyond the
// base format, as a u32 of these bits stored raw. A loader that does not know the block skips
// it by its length, and install data without it behaves exactly as before. Bytes after the
// first four are kept for later options. docs/install-data-extensions.md describes each bit.
enum SetupOptionBits : uint32_t {
    SetupRollback = 0x00000001,         // a failed or cancelled run undoes what it did
    SetupUpgrade = 0x00000002,          // an installed earlier version is replaced cleanly
    SetupPerUser = 0x00000004,          // installs for the current user, without elevation
    SetupProgressByBytes = 0x00000008,  // the progress moves with the bytes of each file
    SetupAutoLanguage = 0x00000010,     // starts in the user's interface language when offered
};
static const uint32_t kKnownSetupOptions =
    SetupRollback | SetupUpgrade | SetupPerUser | SetupProgressByBytes | SetupAutoLanguage;

// Block 5191 (once, anywhere before the area record): each language's name as UTF-16LE, in pack
// order, each ended by a 0 character; an empty name keeps the pack's LanguageName. The language
// page shows these, so that every name appears in its own script whatever the system's code
// page. Without the block, or for a name cut off by the block's end, the page shows LanguageName
// (FindLanguageName in install_data_checks.h reads it).

// ---------------------------------------------------------------------------------------------
// Streams and data volumes

enum StreamMethod : uint8_t {
    StreamZlib = 1,
    StreamBzip2 = 2,
};

// A data volume file (setup.D01, ...) starts with the u32 size of its part of the FileDataArea.
static const uint32_t kVolumeHeaderSize = 4;

// RotSum: for each byte, rotate left by one bit and add the byte (32-bit wrap-around).
inline uint32_t RotSumUpdate(uint32_t sum, const void* data, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) sum = ((sum << 1) | (sum >> 31)) + bytes[i];
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Language pack (block 5182)

static const int kMaxLanguages = 16;
static const int kTextSectionCount = 13;
static const int kPageSequenceSize = 15;  // at most 14 pages and the 0xFF terminator
static const uint8_t kPageSequenceEnd = 0xFF;

// Texts beyond those the base format gives a section, an extension (docs/install-data-extensions.md):
// a pack without them shows nothing in their place.
enum ExtensionText : unsigned {
    kFinishRolledBack = 10,  // section 6, under the reason of a failure: the run's changes were undone
};

enum PageType : uint8_t {
    PageWelcome = 0,
    PageInformation = 1,
    PageAgreement = 2,
    PageFolder = 3,
    PageConfirmation = 4,
    PageProgress = 5,
    PageFinish = 6,
    PageLanguage = 10,
};

enum TextSection {
    TextsWelcome = 0,
    TextsInformation = 1,
    TextsAgreement = 2,
    TextsFolder = 3,
    TextsConfirmation = 4,
    TextsProgress = 5,
    TextsFinish = 6,
    TextsMessages = 7,
    TextsButtons = 8,
    TextsUnused = 9,
    TextsLanguage = 10,
};

enum PackFlagBits : uint16_t {
    SpaceIgnoresExisting = 0x0001,
    FolderEditable = 0x0002,
    SaveFolderToRegistry = 0x0004,
    SaveFolderToIni = 0x0008,
    AppendToExistingLog = 0x0010,
    RegisterUninstall = 0x0020,
    OfferView = 0x0040,
    OfferRun = 0x0080,
};

enum PackFlag2Bits : uint32_t {
    InstallBeforeFinish = 0x00000020,
    PageTitleInCaption = 0x20000000,
};

#pragma pack(push, 1)

// Fixed part of a LanguagePack; references are byte offsets from the record start, 0 = absent.
struct LanguagePackHeader {
    uint16_t packFlags;   // PackFlags
    uint16_t languageId;  // the pack's Windows language identifier (LANGID); 0 = not given
    uint32_t packFlags2;  // PackFlags2
    uint8_t reserved8[8];
    uint32_t title;  // reference: product title
    uint32_t reserved20;
    uint32_t languageName;   // reference: caption on the language page
    uint32_t codePage;       // the ANSI code page its strings are stored in; 0 = not given
    uint32_t defaultFolder;  // reference: default install folder, or "#parent#"
    uint32_t reserved36;
    uint32_t folderRegRoot;   // root-key index of the remembered folder
    uint32_t folderRegKey;    // reference
    uint32_t folderRegValue;  // reference; with root 4 "hklmName\hkcuName"
    uint32_t reserved52;
    uint32_t folderIniFile;                   // reference
    uint32_t folderIniSection;                // reference
    uint32_t folderIniKey;                    // reference
    uint8_t pageSequence[kPageSequenceSize];  // PageTypes, ended by 0xFF
    uint8_t reserved83[3];
    uint32_t textSections[kTextSectionCount];  // references: u16 count + count strings
    uint8_t reserved138[8];
};
static_assert(sizeof(LanguagePackHeader) == 146, "LanguagePackHeader is 146 bytes");
static_assert(offsetof(LanguagePackHeader, folderRegRoot) == 40, "LanguagePack layout");
static_assert(offsetof(LanguagePackHeader, pageSequence) == 68, "LanguagePack layout");
static_assert(offsetof(LanguagePackHeader, textSections) == 86, "LanguagePack layout");

#pragma pack(pop)

// Offsets of every reference field of a LanguagePack, for the load-time fix-up.
static const uint32_t kLanguagePackReferenceOffsets[] = {16, 24, 32, 44, 48, 56, 60, 64};

// Root-key index used by FolderRegRoot and the registry list.
enum RootKeyIndex : uint32_t {
    RootClassesRoot = 0,
    RootCurrentUser = 1,
    RootLocalMachine = 2,
    RootUsers = 3,
    RootLocalMachineThenUser = 4,
};

// ---------------------------------------------------------------------------------------------
// Setup layout (block 5173)

static const int kPageFrameSlots = 14;
static const int32_t kFillPageRight = 0xFFFF;  // ControlRecord.right: fill the page
static const uint32_t kDefaultColour = 0xFFFFFFFF;

enum LayoutFlagBits : uint32_t {
    LayoutRemoveOtherLanguages = 0x1,
    LayoutFullScreen = 0x2,
    LayoutGradient = 0x4,
    LayoutStartMaximized = 0x8,
    LayoutCaptionedBackground = 0x10,
    LayoutPictureStretch = 0x20,  // the background picture covers the client area
    LayoutPictureTile = 0x40,     // the background picture repeats from the top left
    LayoutPictureCentreX = 0x100,
    LayoutPictureRight = 0x200,  // wins over LayoutPictureCentreX
    LayoutPictureCentreY = 0x1000,
    LayoutPictureBottom = 0x2000,  // wins over LayoutPictureCentreY
};

enum FrameFlagBits : uint32_t {
    FrameButtonBarEtchedLine = 0x1,
    FrameKeepVisualStyles = 0x2,
};

enum PageFrameFlagBits : uint32_t {
    FrameSideEdge = 0x10,        // etched line along the right edge of the side panel
    FrameSideCentred = 0x20,     // side picture centred in the panel
    FrameSideSunken = 0x40,      // sunken frame around the side picture
    FrameBannerEdge = 0x100,     // etched line along the bottom edge of the banner
    FrameBannerCentred = 0x200,  // banner picture centred vertically, left margin = top margin
    FrameBannerSunken = 0x400,   // sunken frame around the banner picture
    FrameBannerRight = 0x800,    // banner picture right-aligned (same margin)
};

enum ControlKind : uint16_t {
    ControlStatic = 1,
    ControlEdit = 2,
    ControlPushButton = 3,
    ControlCheckBox = 4,
    ControlRadioButton = 5,
    ControlGroupBox = 6,
    ControlProgressBar = 12,
    ControlRichText = 15,
};

#pragma pack(push, 1)

// LOGFONTA as stored (60 bytes), so the builder needs no Windows headers.
struct StoredLogFont {
    int32_t height, width, escapement, orientation, weight;
    uint8_t italic, underline, strikeOut, charSet;
    uint8_t outPrecision, clipPrecision, quality, pitchAndFamily;
    char faceName[32];
};
static_assert(sizeof(StoredLogFont) == 60, "StoredLogFont is a LOGFONTA");

struct SetupLayoutHeader {
    uint32_t flags;              // LayoutFlagBits and background picture placement
    uint32_t backgroundColour;   // COLORREF
    uint32_t gradientEndColour;  // COLORREF
    int32_t width;               // client width of the setup window
    int32_t height;              // client height of the setup window
    uint32_t frameFlags;         // FrameFlagBits
    StoredLogFont font;          // the dialog font
    uint32_t buttonBarColour;    // COLORREF, kDefaultColour = dialog colour
    int32_t buttonBarHeight;
    int32_t buttonBarControlCount;
    uint32_t buttonBarControls;  // offset of the button bar's ControlRecords
    uint32_t installedKeyRoot;   // HKEY value such as 0x80000002, or 0
    uint32_t installedKeyPath;   // offset of a NUL-terminated key path
    uint32_t requiredPath;       // offset of a path pattern, 0 = none
    uint32_t downloadBase;       // offset of the download base location
    uint8_t reserved116[10];
    uint32_t pageFrames[kPageFrameSlots];  // offsets of PageFrames by PageType, 0 = none
};
static_assert(sizeof(SetupLayoutHeader) == 182, "SetupLayoutHeader is 182 bytes");
static_assert(offsetof(SetupLayoutHeader, buttonBarColour) == 84, "SetupLayout layout");
static_assert(offsetof(SetupLayoutHeader, pageFrames) == 126, "SetupLayout layout");

// Block 5181: how the full-screen background's title is drawn.
struct BackgroundTitleStyle {
    uint32_t shadowColour;  // COLORREF of the shadow copy
    uint32_t textColour;    // COLORREF of the title
    uint32_t rightAlign;    // non-zero: right-aligned
    StoredLogFont font;
};
static_assert(sizeof(BackgroundTitleStyle) == 72, "BackgroundTitleStyle is 72 bytes");

// Block 5175 starts with a BITMAPFILEHEADER; the packed DIB follows it.
static const uint32_t kBitmapFileHeaderSize = 14;

struct PageFrameRecord {
    uint32_t flags;
    uint32_t pageColour;
    uint32_t pageTextColour;
    uint32_t editColour;
    int32_t sidePanelWidth;
    uint32_t sidePanelColour;
    uint32_t sidePanelPicture;  // PictureTable index, 0 = none
    int32_t bannerHeight;
    uint32_t bannerColour;
    uint32_t bannerTextColour;
    uint32_t bannerPicture;  // PictureTable index, 0 = none
    uint16_t pageControlCount;
    uint16_t bannerControlCount;
    uint32_t pageControls;    // offset from this PageFrame
    uint32_t bannerControls;  // offset from this PageFrame
};
static_assert(sizeof(PageFrameRecord) == 56, "PageFrameRecord is 56 bytes");

struct ControlRecord {
    uint16_t kind;  // ControlKind
    uint16_t id;
    uint32_t style;
    uint32_t exStyle;
    uint32_t options;  // bit 0: input-like rich text
    int32_t left, top, right, bottom;
};
static_assert(sizeof(ControlRecord) == 32, "ControlRecord is 32 bytes");

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Picture table (block 5174): u32 count, then the offset of each picture (0 = none), each a
// packed DIB: a BITMAPINFOHEADER, the colour table (8 bits per pixel or fewer) and the pixel rows.

#pragma pack(push, 1)

// BITMAPINFOHEADER as stored, so that the builder needs no Windows headers.
struct StoredBitmapInfoHeader {
    uint32_t size;  // 40
    int32_t width;
    int32_t height;  // positive: bottom-up rows
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;  // 0 = BI_RGB
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;  // colour table entries, 0 = 2^bitCount
    uint32_t clrImportant;
};
static_assert(sizeof(StoredBitmapInfoHeader) == 40, "StoredBitmapInfoHeader is a BITMAPINFOHEADER");

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// File table (block 5178): u32 count, then FileEntry records walked by RecordSize.

enum FileFlagBits : uint32_t {
    FileCheckInUse = 0x1,
    FileCompareVersion = 0x2,
    FileCompareLanguage = 0x4,
    FileHasFileTimes = 0x8,
    FileLockCancel = 0x10,
    FileCopyFromSource = 0x20,
    FileKeepExisting = 0x40,
    FileNoUninstall = 0x80,
    FileSourceReference = 0x100,
    FileFolderOnly = 0x200,
    FileCountShared = 0x400,
    FileScreenSaver = 0x800,
    FileSelfRegister = 0x1000,
    FileOsMaskBits = 0xFE000,  // 0x2000 .. 0x80000
    FileInPartFile = 0x200000,
    FileShortcutAllUsers = 0x400000,
    FileDesktopShortcutAllUsers = 0x800000,
    FileRunStageMask = 0x7000000,  // three-bit field, 0 = not run
    FileOpenAsDocument = 0x8000000,
    FileWaitForExit = 0x10000000,
    FileDeleteAfterRun = 0x20000000,
    FileAskBeforeRun = 0x40000000,
    FileRunAfterRestart = 0x80000000,
};
static const int kRunStageShift = 24;

enum FileOptionBits : uint32_t {
    OptionShortcutShowMask = 0x3,
    OptionDesktopShowMask = 0xC,
    OptionMakeReadOnly = 0x1000,
    OptionRegisterByImport = 0x2000,
    OptionRegisterTypeLibrary = 0x4000,
};

enum FileKindBits : uint16_t {
    FileKindDelta = 0x1,
    FileKindUninstaller = 0x2,
};

enum FolderKind : uint32_t {
    FolderInstallRelative = 0,
    FolderWindows = 1,
    FolderSharedSystem = 2,
    FolderFonts = 3,
    FolderInstall = 4,
    FolderDesktop = 5,
    FolderCommonDesktop = 6,
    FolderTemp = 7,
    FolderFromString9 = 8,
    FolderDocumentsRelative = 9,
    FolderAppDataRelative = 10,
};

enum PlacementResult : uint16_t {
    PlacementNone = 0,
    PlacementReplaced = 23,
    PlacementCreated = 25,
    PlacementNotPlaced = 27,
    PlacementRestartPending = 500,
    PlacementUnchanged = 501,
    PlacementDeferred = 502,
};

enum OsMaskBits : uint32_t {
    OsWin95 = 0x2000,
    OsWin98 = 0x4000,
    OsWinMe = 0x8000,
    OsNT4 = 0x10000,
    OsWin2000 = 0x20000,
    OsWinXP = 0x40000,
    OsVistaOrLater = 0x80000,
};

enum FileString {
    FileStringPath = 0,
    FileStringShortcutFolders = 1,
    FileStringShortcutName = 2,
    FileStringShortcutArguments = 3,
    FileStringShortcutIcon = 4,
    FileStringDesktopName = 5,
    FileStringDesktopArguments = 6,
    FileStringDesktopIcon = 7,
    FileStringRunArguments = 8,
    FileStringFolder = 9,  // stored only for FolderFromString9
};
static const int kFileStringsAlwaysStored = 9;  // strings 0 .. 8

#pragma pack(push, 1)

struct FileEntryHeader {
    uint32_t recordSize;  // bytes to the next record
    uint16_t kind;        // FileKindBits as stored; PlacementResult during the run
    uint16_t iconIndex;
    uint32_t flags;         // FileFlagBits
    uint32_t options;       // FileOptionBits
    uint32_t folderKind;    // FolderKind
    uint32_t checksum;      // RotSum of the content
    uint32_t length;        // content bytes
    uint32_t dataOffset;    // stream position in the FileDataArea, or part number
    uint32_t packedLength;  // stream bytes including the method byte
    uint32_t pendingPath;   // written 0, never read: the engine keeps this run state apart
    uint32_t dataEntry;     // index of the entry whose stream is used
    uint16_t dataLanguage;  // language of that entry
};
static_assert(sizeof(FileEntryHeader) == 46, "FileEntryHeader is 46 bytes");

struct VersionBlock {
    uint32_t versionHigh;
    uint32_t versionLow;
    uint8_t unused[8];
    uint32_t languageId;  // low 16 bits compared
};
static_assert(sizeof(VersionBlock) == 20, "VersionBlock is 20 bytes");

struct StoredFileTimes {
    uint32_t creation[2];
    uint32_t lastAccess[2];
    uint32_t lastWrite[2];
};
static_assert(sizeof(StoredFileTimes) == 24, "StoredFileTimes is three FILETIMEs");

#pragma pack(pop)

// Offset of string 0 of a FileEntry with the given flags.
inline uint32_t FileEntryStringsOffset(uint32_t flags) {
    uint32_t offset = sizeof(FileEntryHeader);
    if (flags & (FileCompareVersion | FileCompareLanguage)) offset += sizeof(VersionBlock);
    if (flags & FileHasFileTimes) offset += sizeof(StoredFileTimes);
    return offset;
}

// ---------------------------------------------------------------------------------------------
// System lists of a language: INI entries (block 5184), registry entries (5185) and file patches
// (5186). Each payload is stored scrambled: byte i is XORed with the low 8 bits of i + the list's
// key. Descrambled, it is a u16 record count followed by the records, back to back:
//
//   INI record:       u8 flags (IniFlagBits), then File, Section, Key, Value (NUL-terminated)
//   registry record:  RegistryRecordHead, then KeyPath, ValueName, Data (NUL-terminated)
//   patch record:     FilePatchRecordHead, then File, Text (NUL-terminated), then MarkerLength
//                     raw marker bytes
//
// Bytes after the last record are not read. format/system_lists.h walks the records.

enum SystemList {
    ListIni = 0,
    ListRegistry = 1,
    ListPatches = 2,
};
static const uint8_t kListScrambleKey = 0x40;  // + SystemList: 0x40 INI, 0x41 registry, 0x42 patches

enum IniFlagBits : uint8_t {
    IniOnlyIfAbsent = 0x01,  // leave a key that already has a non-empty value
};

enum RegistryFlagBits : uint8_t {
    RegistryOnlyIfAbsent = 0x01,  // leave a value that exists with non-empty (non-zero) data
    RegistryNumber = 0x02,        // REG_DWORD of the data read as a decimal integer; else REG_SZ
    RegistryDelete = 0x04,        // delete the value (or, with no value name, the whole key)
};

enum PatchFlagBits : uint8_t {
    PatchAppend = 0x08,           // write at the end, creating a missing file
    PatchEnsureLineBreak = 0x10,  // with PatchAppend: end the file with CR LF first
};

static const uint32_t kPatchAfterMarker = 0xFFFFFFFF;  // FilePatchRecordHead.offset: after the marker
static const uint32_t kMaxMarkerLength = 16384;        // longer markers are never searched for

#pragma pack(push, 1)

struct RegistryRecordHead {
    uint32_t root;  // RootKeyIndex: 0 HKCR, 1 HKCU, 2 and 4 HKLM, 3 HKU, any other HKCU
    uint8_t flags;  // RegistryFlagBits
};
static_assert(sizeof(RegistryRecordHead) == 5, "RegistryRecordHead is 5 bytes");

struct FilePatchRecordHead {
    uint32_t offset;        // byte position of the text, or kPatchAfterMarker
    uint32_t markerLength;  // bytes of the marker that follows the strings
    uint32_t reserved;      // not read
    uint8_t flags;          // PatchFlagBits
};
static_assert(sizeof(FilePatchRecordHead) == 13, "FilePatchRecordHead is 13 bytes");

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Uninstaller file: the image of block 5183, then records in the DataBlock framing, never
// compressed. The uninstaller entry's stream holds the records made when building; the last of
// them is a LogEnd with flags 0, which the first installation's file section overwrites.

enum UninstallLogId : uint16_t {
    LogUninstallerTexts = 4660,
    LogFileSection = 4661,
    LogShortcutSection = 4662,
    // An extension, written by setups with SetupUpgrade after the shortcut section: u32 count,
    // then `count` LoggedFileState, one per record of the group's file section in its order
    // (zeros for a folder record). An upgrade keeps a file it would remove when the file no
    // longer has its logged state (the user changed it).
    LogFileStates = 4663,
    // An extension, only in the file of a signed uninstaller: `length` bytes of zeros that keep
    // the certificate table, which holds the records and logs after the signature, a multiple of
    // eight bytes long. Written just before a LogEnd; passed over like any record without a use.
    LogPadding = 4664,
    LogEnd = 32639,  // length 0; flags BlockLogEnd once an installation has completed its log
};

// Records of the uninstaller entry's stream (before the flags-0 LogEnd) and of UninstallRecords
// (block 5189, copied after each installation's shortcut section). A counted string is a u16
// length and that many bytes, without terminator.
//
//   LogUninstallerTexts (4660): UninstallerTextsHead, then `count` counted strings, by
//                               UninstallerText index
//   RemoveRegistryValue (4670): u32 root (RootKeyIndex), counted key path, counted value name
//                               ("" = the key's default value); empty keys above it go too
//   RemoveRegistryKey (4671):   u32 root, counted key path: the key with all its sub-keys
//   RemoveIniEntry (4672):      counted file, counted section, counted key; the section goes
//                               too when nothing is left in it
//   RemoveUninstallEntry (4673): counted title: the Uninstall key of that title (under HKLM
//                               and HKCU), when its "UninstallString" names this uninstaller
//
// A file path in these records may begin with "#InstallDir#", "#Windows#" or "#System#";
// otherwise it is absolute. Other ids are passed over by the uninstaller.
enum UninstallRecordId : uint16_t {
    RemoveRegistryValue = 4670,
    RemoveRegistryKey = 4671,
    RemoveIniEntry = 4672,
    RemoveUninstallEntry = 4673,
};

enum UninstallerText {
    UninstallTitle = 0,     // the product title: the caption of the messages
    UninstallQuestion = 1,  // "Do you want to remove ...?" (Yes, No)
    UninstallProgress = 2,  // shown while removing
    UninstallDone = 3,      // everything was removed
    UninstallRestart = 4,   // removed; some files go at the next restart
    UninstallLeftOver = 5,  // removed; some items could not be removed
    UninstallDamaged = 6,   // the log is damaged: nothing was removed
    UninstallNothing = 7,   // no installation completed its log: nothing to remove
    kUninstallerTextCount = 8,
};

#pragma pack(push, 1)

struct UninstallerTextsHead {
    uint8_t installFolderDepth;  // folders between the install folder and the uninstaller's
    uint16_t count;              // counted strings that follow
};
static_assert(sizeof(UninstallerTextsHead) == 3, "UninstallerTextsHead is 3 bytes");

struct LoggedFileState {
    uint32_t length;  // bytes of the file as installed
    uint32_t rotSum;  // RotSum of that content
};
static_assert(sizeof(LoggedFileState) == 8, "LoggedFileState is 8 bytes");

struct RegistryRemovalHead {
    uint32_t root;  // RootKeyIndex as in the registry list
};
static_assert(sizeof(RegistryRemovalHead) == 4, "RegistryRemovalHead is 4 bytes");

#pragma pack(pop)

// Attribute bits of a file record of the log's file section.
enum FileRecordBits : uint8_t {
    RecordSharedCount = 0x01,   // its SharedDLLs count was raised
    RecordFontFile = 0x02,      // installed as a font
    RecordRegistered = 0x04,    // registered through DllRegisterServer
    RecordInUseChecked = 0x08,  // CheckInUse
};
