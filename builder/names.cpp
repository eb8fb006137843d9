/*
 * Maps the names a project file or the inspect output uses to numbers of the install data, and
 * back. Each private array pairs a name with a value, and Table wraps it with its element count
 * into an exported NameTable. FindName turns project text into a number without regard to ASCII
 * case. NameOf turns a number back into the first name that carries it, and NameList joins all
 * names for error messages. Some tables give one value two names, such as the short and long
 * registry roots, so the order of entries decides which name NameOf prints.
 */
#include "builder/names.h"

#include <string.h>
#include <strings.h>

#include "format/install_data.h"

namespace {

// Takes the array by reference so that N is deduced from its declared length; adding or removing
// an entry needs no count kept by hand.
template <size_t N>
constexpr NameTable Table(const NamedValue (&entries)[N]) {
    return NameTable{entries, N};
}

const NamedValue kPages[] = {
    {"welcome", PageWelcome}, {"information", PageInformation},   {"agreement", PageAgreement},
    {"folder", PageFolder},   {"confirmation", PageConfirmation}, {"progress", PageProgress},
    {"finish", PageFinish},   {"language", PageLanguage},
};

// The page names again, plus "none" for kNoPresetPage; because the arrays are separate, a lookup
// of "none" in kPageNames fails.
const NamedValue kPresetPages[] = {
    {"none", kNoPresetPage},      {"welcome", PageWelcome}, {"information", PageInformation},
    {"agreement", PageAgreement}, {"folder", PageFolder},   {"confirmation", PageConfirmation},
    {"progress", PageProgress},   {"finish", PageFinish},   {"language", PageLanguage},
};

// section9 is the name of TextsUnused, and section11 and section12 are plain numbers, so the
// indexes 0 to 12 each have a name.
const NamedValue kSections[] = {
    {"welcome", TextsWelcome}, {"information", TextsInformation},   {"agreement", TextsAgreement},
    {"folder", TextsFolder},   {"confirmation", TextsConfirmation}, {"progress", TextsProgress},
    {"finish", TextsFinish},   {"messages", TextsMessages},         {"buttons", TextsButtons},
    {"section9", TextsUnused}, {"language", TextsLanguage},         {"section11", 11},
    {"section12", 12},
};

const NamedValue kPackFlags[] = {
    {"SpaceIgnoresExisting", SpaceIgnoresExisting},
    {"FolderEditable", FolderEditable},
    {"SaveFolderToRegistry", SaveFolderToRegistry},
    {"SaveFolderToIni", SaveFolderToIni},
    {"AppendToExistingLog", AppendToExistingLog},
    {"RegisterUninstall", RegisterUninstall},
    {"OfferView", OfferView},
    {"OfferRun", OfferRun},
};

const NamedValue kPackFlags2[] = {
    {"InstallBeforeFinish", InstallBeforeFinish},
    {"PageTitleInCaption", PageTitleInCaption},
};

// HasFileTimes, InPartFile and the OsMask and RunStage bits are set by the builder from other keys.
const NamedValue kFileFlags[] = {
    {"CheckInUse", FileCheckInUse},
    {"CompareVersion", FileCompareVersion},
    {"CompareLanguage", FileCompareLanguage},
    {"LockCancel", FileLockCancel},
    {"CopyFromSource", FileCopyFromSource},
    {"KeepExisting", FileKeepExisting},
    {"NoUninstall", FileNoUninstall},
    {"SourceReference", FileSourceReference},
    {"FolderOnly", FileFolderOnly},
    {"CountShared", FileCountShared},
    {"ScreenSaver", FileScreenSaver},
    {"SelfRegister", FileSelfRegister},
    {"ShortcutAllUsers", FileShortcutAllUsers},
    {"DesktopShortcutAllUsers", FileDesktopShortcutAllUsers},
    {"OpenAsDocument", FileOpenAsDocument},
    {"WaitForExit", FileWaitForExit},
    {"DeleteAfterRun", FileDeleteAfterRun},
    {"AskBeforeRun", FileAskBeforeRun},
    {"RunAfterRestart", FileRunAfterRestart},
};

const NamedValue kFileOptions[] = {
    {"MakeReadOnly", OptionMakeReadOnly},
    {"RegisterByImport", OptionRegisterByImport},
    {"RegisterTypeLibrary", OptionRegisterTypeLibrary},
};

// The project names differ from the constant names: "custom" gives FolderFromString9, and
// "documents" and "appdata" give the relative kinds.
const NamedValue kFolderKinds[] = {
    {"install-relative", FolderInstallRelative},
    {"windows", FolderWindows},
    {"shared-system", FolderSharedSystem},
    {"fonts", FolderFonts},
    {"install", FolderInstall},
    {"desktop", FolderDesktop},
    {"common-desktop", FolderCommonDesktop},
    {"temp", FolderTemp},
    {"custom", FolderFromString9},
    {"documents", FolderDocumentsRelative},
    {"appdata", FolderAppDataRelative},
};

// "all" stands for FileOsMaskBits, the whole mask, so NameOf on a full mask prints "all" rather
// than one system.
const NamedValue kSystems[] = {
    {"win95", OsWin95},     {"win98", OsWin98}, {"winme", OsWinMe},        {"nt4", OsNT4},
    {"win2000", OsWin2000}, {"winxp", OsWinXP}, {"vista", OsVistaOrLater}, {"all", FileOsMaskBits},
};

// Plain numbers 0 to 2, with no named constants behind them.
const NamedValue kShowModes[] = {{"normal", 0}, {"minimized", 1}, {"maximized", 2}};

// Short names come before long ones, so NameOf prints "HKCR" and not "HKEY_CLASSES_ROOT";
// "HKLM+HKCU" has only the short form.
const NamedValue kFolderRoots[] = {
    {"HKCR", RootClassesRoot},
    {"HKCU", RootCurrentUser},
    {"HKLM", RootLocalMachine},
    {"HKU", RootUsers},
    {"HKLM+HKCU", RootLocalMachineThenUser},
    {"HKEY_CLASSES_ROOT", RootClassesRoot},
    {"HKEY_CURRENT_USER", RootCurrentUser},
    {"HKEY_LOCAL_MACHINE", RootLocalMachine},
    {"HKEY_USERS", RootUsers},
};

// Unlike the two other root tables, these values are the predefined HKEY handle values and not
// small indexes.
const NamedValue kRegistryRoots[] = {
    {"HKCR", 0x80000000u},
    {"HKCU", 0x80000001u},
    {"HKLM", 0x80000002u},
    {"HKU", 0x80000003u},
    {"HKEY_CLASSES_ROOT", 0x80000000u},
    {"HKEY_CURRENT_USER", 0x80000001u},
    {"HKEY_LOCAL_MACHINE", 0x80000002u},
    {"HKEY_USERS", 0x80000003u},
};

// The registry list reads index 4 as HKLM alone, so it has no name of its own here.
const NamedValue kListRoots[] = {
    {"HKCR", RootClassesRoot},
    {"HKCU", RootCurrentUser},
    {"HKLM", RootLocalMachine},
    {"HKU", RootUsers},
    {"HKEY_CLASSES_ROOT", RootClassesRoot},
    {"HKEY_CURRENT_USER", RootCurrentUser},
    {"HKEY_LOCAL_MACHINE", RootLocalMachine},
    {"HKEY_USERS", RootUsers},
};

const NamedValue kIniFlags[] = {{"OnlyIfAbsent", IniOnlyIfAbsent}};
const NamedValue kRegistryFlags[] = {
    {"OnlyIfAbsent", RegistryOnlyIfAbsent}, {"Number", RegistryNumber}, {"Delete", RegistryDelete}};
const NamedValue kPatchFlags[] = {{"Append", PatchAppend}, {"EnsureLineBreak", PatchEnsureLineBreak}};

// "none" is 0, so it sets no stream bit.
const NamedValue kCompressions[] = {{"none", 0}, {"zlib", StreamZlib}, {"bzip2", StreamBzip2}};

const NamedValue kBlocks[] = {
    {"SetupLayout", BlockSetupLayout},
    {"PictureTable", BlockPictureTable},
    {"BackgroundPicture", BlockBackgroundPicture},
    {"BackgroundTitle", BlockBackgroundTitle},
    {"FileTable", BlockFileTable},
    {"StartPreset", BlockStartPreset},
    {"BackgroundTitleStyle", BlockBackgroundTitleStyle},
    {"LanguagePack", BlockLanguagePack},
    {"UninstallerImage", BlockUninstallerImage},
    {"IniEntryList", BlockIniEntryList},
    {"RegistryEntryList", BlockRegistryEntryList},
    {"FilePatchList", BlockFilePatchList},
    {"ScreenVariantTable", BlockScreenVariantTable},
    {"UninstallRecords", BlockUninstallRecords},
    {"SetupOptions", BlockSetupOptions},
    {"LanguageNames", BlockLanguageNames},
    {"AreaRecord", BlockAreaRecord},
};

const NamedValue kSetupOptions[] = {
    {"Rollback", SetupRollback},         {"Upgrade", SetupUpgrade},
    {"PerUser", SetupPerUser},           {"ProgressByBytes", SetupProgressByBytes},
    {"AutoLanguage", SetupAutoLanguage},
};

}  // namespace

// Table is constexpr over arrays of static storage, so these tables are filled before any code of
// the program runs.
const NameTable kPageNames = Table(kPages);
const NameTable kPresetPageNames = Table(kPresetPages);
const NameTable kTextSectionNames = Table(kSections);
const NameTable kPackFlagNames = Table(kPackFlags);
const NameTable kPackFlag2Names = Table(kPackFlags2);
const NameTable kFileFlagNames = Table(kFileFlags);
const NameTable kFileOptionNames = Table(kFileOptions);
const NameTable kFolderKindNames = Table(kFolderKinds);
const NameTable kSystemNames = Table(kSystems);
const NameTable kShowModeNames = Table(kShowModes);
const NameTable kFolderRootNames = Table(kFolderRoots);
const NameTable kRegistryRootNames = Table(kRegistryRoots);
const NameTable kListRootNames = Table(kListRoots);
const NameTable kIniFlagNames = Table(kIniFlags);
const NameTable kRegistryFlagNames = Table(kRegistryFlags);
const NameTable kPatchFlagNames = Table(kPatchFlags);
const NameTable kCompressionNames = Table(kCompressions);
const NameTable kBlockNames = Table(kBlocks);
const NameTable kSetupOptionNames = Table(kSetupOptions);

// Lengths are compared first, so strncasecmp only ever compares strings of equal length: "hklm"
// finds "HKLM", but "HK" finds nothing. Only name.size() bytes are read, so name need not end in a
// NUL. The first matching entry wins, and *value is left untouched on a miss.
bool FindName(const NameTable& table, std::string_view name, uint32_t* value) {
    for (size_t i = 0; i < table.count; ++i) {
        const char* candidate = table.entries[i].name;
        if (strlen(candidate) == name.size() && strncasecmp(candidate, name.data(), name.size()) == 0) {
            *value = table.entries[i].value;
            return true;
        }
    }
    return false;
}

// A linear scan in table order, so when a value has several names the earliest entry is returned.
const char* NameOf(const NameTable& table, uint32_t value) {
    for (size_t i = 0; i < table.count; ++i)
        if (table.entries[i].value == value) return table.entries[i].name;
    return nullptr;
}

// kCompressionNames gives "none, zlib, bzip2"; an empty table gives an empty string.
std::string NameList(const NameTable& table) {
    std::string list;
    for (size_t i = 0; i < table.count; ++i) {
        if (i) list += ", ";
        list += table.entries[i].name;
    }
    return list;
}
