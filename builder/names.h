// The names a project file uses for numbers of the install data, and the names inspect prints.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

struct NamedValue {
    const char* name;
    uint32_t value;
};

struct NameTable {
    const NamedValue* entries;
    size_t count;
};

extern const NameTable kPageNames;          // welcome .. language (PageType)
extern const NameTable kPresetPageNames;    // the page names and "none" (0xFFFF)
extern const NameTable kTextSectionNames;   // welcome(0) .. language(10), section9/11/12
extern const NameTable kPackFlagNames;      // PackFlags
extern const NameTable kPackFlag2Names;     // PackFlags2
extern const NameTable kFileFlagNames;      // FileEntry Flags a project may set
extern const NameTable kFileOptionNames;    // FileEntry Options bits
extern const NameTable kFolderKindNames;    // FolderKind
extern const NameTable kSystemNames;        // OsMask bits
extern const NameTable kShowModeNames;      // shortcut show modes
extern const NameTable kFolderRootNames;    // root-key index of the remembered folder
extern const NameTable kRegistryRootNames;  // predefined HKEY values (installed key)
extern const NameTable kListRootNames;      // root-key index of the registry list (no fallback)
extern const NameTable kIniFlagNames;       // IniFlagBits
extern const NameTable kRegistryFlagNames;  // RegistryFlagBits
extern const NameTable kPatchFlagNames;     // PatchFlagBits
extern const NameTable kCompressionNames;   // none, zlib, bzip2
extern const NameTable kBlockNames;         // BlockId
extern const NameTable kSetupOptionNames;   // SetupOptionBits

// Looks a name up, ignoring ASCII case. False when the table has no such name.
bool FindName(const NameTable& table, std::string_view name, uint32_t* value);

// The first name of a value, or nullptr.
const char* NameOf(const NameTable& table, uint32_t value);

// "a, b, c": every name of the table, for error messages.
std::string NameList(const NameTable& table);
