// What both printers of `tovra-build inspect` show: the setup file's program identity, the
// shortcuts the entries ask for, and the names and numbers of the install data as text.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/names.h"
#include "builder/pe_resources.h"
#include "builder/setup_reader.h"
#include "format/install_data.h"

namespace inspect {

// The icon and version information of the setup file's program image (the bytes before the
// magic), as Windows shows them.
struct ImageIdentity {
    std::string error;              // why the resources could not be read
    std::vector<std::string> icon;  // the first icon group's images, "WxH N-bit"
    bool hasVersion = false;
    VersionInfo version;
    std::string executionLevel;  // what its manifest asks for ("asInvoker", ...); "" = none
};

ImageIdentity ReadImageIdentity(const SetupContents& c);

// The shortcuts a language's entries ask for, as the engine makes them: one per ';'-separated
// folder part of string 1 when string 2 names a link, and a desktop link for string 5.
struct ShortcutView {
    size_t entry = 0;
    bool desktop = false;
    std::string folderPart, folder, subPath;  // folder: the shell folder the folder part names
    int depth = 0;                            // backslashes in the sub-path
    bool allUsers = false, logged = false;
    std::string name, arguments, icon;
    unsigned iconIndex = 0, show = 0;
};

std::vector<ShortcutView> ShortcutsOf(const ReadLanguage& language);

// A shortcut's show mode by its stored value.
extern const char* const kShowNames[4];

// The uninstaller entry of a language's file table, or -1.
int UninstallerEntry(const ReadLanguage& language);

// Layout flag bits that place the background picture.
const uint32_t kPlacementBits = LayoutPictureStretch | LayoutPictureTile | LayoutPictureCentreX |
                                LayoutPictureRight | LayoutPictureCentreY | LayoutPictureBottom;

// "1.2.3.4" of a version resource's numbers, and of a FileEntry's version.
std::string VersionNumbersText(const VersionInfo& info);
std::string VersionText(const VersionBlock& v);
// A text of the install data (Windows-1252) in UTF-8.
std::string Utf8(const std::string& ansi);
// Makes Utf8() read its bytes in `codePage` (0 is read as 1252) while the object lives: a
// language's strings are in its own code page.
class TextCodePage {
public:
    explicit TextCodePage(uint32_t codePage);
    ~TextCodePage();
    TextCodePage(const TextCodePage&) = delete;
    TextCodePage& operator=(const TextCodePage&) = delete;

private:
    uint32_t saved_;
};
// The code page the setup-wide strings are in: the one all languages share, else 1252.
uint32_t SharedCodePage(const SetupContents& c);
// A stored font's face name, which need not end in a NUL.
std::string FaceName(const StoredLogFont& font);
// "0x" and `digits` hexadecimal digits.
std::string Hex(uint32_t value, int digits);
// The names of the bits of `value` that `names` knows, then any other bits as a number.
std::vector<std::string> BitNames(const NameTable& names, uint32_t value);
// A FileEntry's flag names, without the systems and the run stage.
std::vector<std::string> FileFlagNames(uint32_t flags);
// The Windows versions a FileEntry's OsMask bits allow.
std::vector<std::string> SystemNames(uint32_t flags);
// A page's name, or its number when it has none.
std::string PageName(uint32_t page);
// A stored FILETIME (low, high) as one number.
uint64_t FileTime(const uint32_t (&parts)[2]);
// The registry key a root index of the registry list selects.
std::string ListRootText(uint32_t root);
const NameTable& ListFlagNames(SystemList kind);
// What a removal record of the uninstall records removes ("registry value", ...).
const char* RemovalKind(uint16_t id);

}  // namespace inspect
