// A project: what the project file asks the builder to put into a setup, checked and with every
// name turned into its number. Texts are already in their language's code page.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "builder/compression.h"
#include "builder/pe_resources.h"
#include "format/install_data.h"

struct SourceLocation {
    int line = 0;
    int column = 0;
};

// A picture of the wizard as the project asks for it.
struct ProjectPicture {
    bool given = false;        // the project names one ("" asks for none); else the default picture
    std::vector<uint8_t> dib;  // the packed DIB read from the file; empty = no picture
};

// Colours and pictures of the wizard. A colour not given takes the default look's choice; the
// value kDefaultColour asks for the system's colour.
struct ProjectLook {
    std::optional<uint32_t> pageColour, pageTextColour, editColour;
    std::optional<uint32_t> bannerColour, bannerTextColour, sidePanelColour, buttonBarColour;
    uint32_t backgroundColour = 0x00783C1E;  // full-screen background (#1E3C78)
    uint32_t gradientEndColour = 0x00000000;
    ProjectPicture sidePicture, bannerPicture;
    bool pageTitleInCaption = false;  // PageTitleInCaption for every language
};

// A picture of the full-screen background for screens of about `width` x `height` pixels.
struct ProjectBackgroundVariant {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> dib;  // packed DIB
};

// The full-screen background's pictures and title (the colours and the gradient are in the look).
struct ProjectBackground {
    std::vector<ProjectBackgroundVariant> variants;  // one per screen size; empty = no picture
    std::string title;                               // empty = no title
    std::string font = "Arial";
    int32_t fontSize = 28;  // points
    int32_t weight = 700;
    bool italic = false;
    uint32_t colour = 0x00FFFFFF;  // COLORREF
    uint32_t shadowColour = 0x00000000;
    bool rightAlign = false;
};

// `[setup] sign`: a certificate for osslsigncode, or a signing command of the author's own.
struct SigningSettings {
    bool enabled = false;
    SourceLocation at;         // the `sign` key, for errors found while building
    std::string pkcs12;        // the certificate and key (resolved); empty with `command`
    std::string password;      // from `password_env` (never shown)
    std::string passwordFile;  // `password_file` (resolved), handed to osslsigncode as it is
    std::string timestamp, description, url;
    std::string command;  // run by the shell with {in} and {out} replaced by quoted paths
};

struct ProjectSetup {
    std::string name;    // default output name; the project file's stem when not given
    std::string engine;  // engine image path, empty = the builder's default
    std::string output;  // output path (resolved)
    Compression compression = Compression::Zlib;
    int32_t width = 490;
    int32_t height = 348;
    std::string fontFace = "Tahoma";
    int32_t fontSize = 8;  // points
    int32_t buttonBarHeight = 48;
    uint32_t layoutFlags = 0;                        // LayoutFlagBits
    uint32_t frameFlags = FrameButtonBarEtchedLine;  // FrameFlagBits
    uint32_t installedKeyRoot = 0;                   // HKEY value, 0 = no installed key
    std::string installedKeyPath;
    std::string requiredPath;
    std::string downloadBase;
    ProjectLook look;
    ProjectBackground background;
    bool hasPreset = false;
    StartPresetRecord preset = {kNoPresetPage, 0};
    bool hasMagicOffset = false;
    uint32_t magicOffset = 0;
    SourceLocation magicOffsetAt;

    // Split data: file sizes, each counting everything in the file. 0 = no limit.
    uint64_t volumeSize = 0;  // each data volume (setup.D01, ...), its size field included
    bool hasFirstVolumeSize = false;
    uint64_t firstVolumeSize = 0;                    // the setup file; 0 = none of the file data in it
    SourceLocation volumeSizeAt, firstVolumeSizeAt;  // for errors found while building

    // Download parts.
    bool download = false;       // default of [[file]] download
    std::string downloadFolder;  // where part files go (resolved); empty = beside the setup file

    // The uninstaller image (block 5183) and the destination of its entry.
    // Without `uninstaller`, the builder's own uninstaller is used; `uninstaller = false` asks
    // for none.
    bool hasUninstaller = false;
    bool noUninstaller = false;
    std::vector<uint8_t> uninstallerImage;
    std::string uninstallerDestination = "uninstall.exe";

    // Signing (`sign`): the uninstaller image is signed as it is read, the setup file last.
    SigningSettings sign;

    // The lifecycle options (the SetupOptions block). `upgrade` by default follows whether a
    // language registers an uninstaller: only a product with an Uninstall key can be found again.
    bool rollback = true;
    bool hasUpgrade = false;
    bool upgrade = false;
    bool perUser = false;  // privileges = "user"
    SourceLocation privilegesAt;
    bool progressByBytes = true;
    bool autoLanguage = true;  // start in the user's interface language when offered

    // The setup file's identity: its version information and icon, and the values of the
    // Uninstall key. The texts are UTF-8 (the version information holds any character); version
    // and publisher also go into the registry list, so they are checked against the code page.
    bool hasIdentity = false;  // any of the keys below: the engine image's resources are rewritten
    std::string version, publisher, productName, description, copyright;
    uint16_t versionNumbers[4] = {};
    std::vector<IconImage> icon;  // empty = the engine's own icon
    SourceLocation identityAt;    // the first of the keys, for errors found while building
    SourceLocation iconAt;
};

struct ProjectLanguage {
    std::string name;          // LanguageName
    std::string nameUtf8;      // as the project wrote it, for `languages` lists that name it
    uint16_t languageId = 0;   // LANGID; 0 = not known
    uint32_t codePage = 1252;  // the Windows code page of all its strings
    std::string title;
    std::string defaultFolder;
    uint32_t folderRegRoot = RootLocalMachine;
    std::string folderRegKey;
    std::string folderRegValue;
    std::string folderIniFile;
    std::string folderIniSection;
    std::string folderIniKey;
    std::vector<uint8_t> pages;  // PageTypes in wizard order
    uint16_t packFlags = 0;
    uint32_t packFlags2 = 0;
    Compression compression = Compression::Zlib;  // of this language's blocks
    std::vector<std::string> texts[kTextSectionCount];
    std::vector<uint8_t>
        uninstallRecords;  // payload of block 5189 (records for the uninstaller); empty = none
    std::vector<std::string> uninstallerTexts;  // record 4660, by UninstallerText index
};

// Whether a language's variant of a file may be stored as a delta against the same file (same
// folder kind and destination) in an earlier language's table.
enum class DeltaMode { Auto, Always, Never };

// One file of the file table (a folder or pattern in the project gives one per match).
struct ProjectFile {
    std::string source;       // host path of the content; empty for entries without content
    std::string projectPath;  // the source as written, for messages
    SourceLocation at;        // the [[file]] table
    SourceLocation targetAt;  // the value its destination comes from: `destination`, else `source`
    std::string label;        // how messages name it (UTF-8): its source, or its destination
    std::string strings[kFileStringsAlwaysStored + 1];  // 0 destination .. 8, 9 custom folder
    uint32_t flags = 0;                                 // FileFlagBits without HasFileTimes
    uint32_t options = 0;
    uint32_t folderKind = FolderInstallRelative;
    uint16_t iconIndex = 0;
    uint16_t kind = 0;           // FileKindBits
    std::vector<int> languages;  // indexes of the languages whose tables list it, ascending
    uint32_t codePage = 1252;    // of its strings: the one all its languages share
    Compression compression = Compression::Zlib;
    bool times = true;        // store the source's modification time as FileTimes
    bool hasVersion = false;  // version given in the project (else read from the file)
    VersionBlock version = {};
    bool download = false;              // stored in a part file instead of the FileDataArea
    DeltaMode delta = DeltaMode::Auto;  // Auto: a delta when it is smaller than the whole stream
};

// One record of a language's INI, registry or file-patch list ([[ini]], [[registry]],
// [[patch]]); `strings` in the record's order (INI: file, section, key, value; registry: key,
// value name, data; patch: file, text).
struct ProjectListEntry {
    SourceLocation at;                    // its table
    std::vector<int> languages;           // indexes of the languages whose lists hold it, ascending
    uint8_t flags = 0;                    // IniFlagBits, RegistryFlagBits or PatchFlagBits
    uint32_t root = RootLocalMachine;     // registry: RootKeyIndex
    uint32_t offset = kPatchAfterMarker;  // patch: position, or after the marker
    std::vector<std::string> strings;
    std::string marker;  // patch: the marker's bytes
    bool keep = false;   // uninstall = "keep": the uninstaller leaves it
};

struct Project {
    std::string path;    // the project file as named on the command line
    std::string folder;  // its folder: the base of relative paths
    ProjectSetup setup;
    std::vector<ProjectLanguage> languages;
    std::vector<ProjectFile> files;
    // "path:line:column: warning: message" for what was left out but does not stop the build.
    std::vector<std::string> warnings;
    std::vector<ProjectListEntry> lists[3];  // by SystemList, in project order
};

// The SetupOptionBits the project asks for; 0 writes no SetupOptions block.
uint32_t SetupOptionsOf(const Project& project);

// True when the file carries stored content (not a folder, a file beside the setup, or one
// copied from beside it).
bool FileHasContent(const ProjectFile& file);

// A size as a project writes it: a number of bytes with an optional unit B, KB, MB or GB (1024,
// 1024 x 1024, ...; any case, decimals allowed: "1.44MB" is 1,509,949 bytes), or "floppy", the
// 1,457,664 bytes that a formatted 3.5-inch 1.44 MB disk holds. False when it is none of these.
bool ParseByteSize(const std::string& text, uint64_t* bytes);

// Reads and checks a project file. Every problem found is appended to `errors` as
// "path:line:column: error: message"; false when there is any. Warnings go to
// project->warnings.
bool LoadProject(const std::string& path, Project* project, std::vector<std::string>* errors);
