// `tovra-build inspect` as text: a printer per section.
#include <stdio.h>

#include "builder/inspect_printers.h"
#include "builder/inspect_views.h"
#include "builder/setup_verify.h"
#include "builder/uninstaller_view.h"

namespace inspect {

namespace {

// Joins the items with single spaces, e.g. {"a", "b"} gives "a b". An empty list, or one whose
// items are all empty, gives "-" so a field in the output is never blank. An empty first item adds
// no leading space.
std::string Joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& item : list) text += (text.empty() ? "" : " ") + item;
    return text.empty() ? "-" : text;
}

// A COLORREF as "#RRGGBB", or "default" for the system's colour.
std::string ColourText(uint32_t colour) {
    // The default-colour sentinel is checked before formatting, so it is never printed as if it
    // were a real colour.
    if (colour == kDefaultColour) return "default";
    char text[8];
    // A COLORREF holds red in the low byte, then green, then blue, and the top byte is ignored. So
    // 0x00FF8000 prints as "#0080FF". The buffer of 8 fits '#', six digits and the terminator.
    snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

// Maps a control record's kind to the name shown in the control list. Any kind not listed here,
// including unknown values, is shown as "(no window class)".
const char* KindName(uint16_t kind) {
    switch (kind) {
        case ControlStatic:
            return "text";
        case ControlEdit:
            return "edit box";
        case ControlPushButton:
            return "push button";
        case ControlCheckBox:
            return "check box";
        case ControlRadioButton:
            return "radio button";
        case ControlGroupBox:
            return "group box";
        case ControlProgressBar:
            return "progress bar";
        case ControlRichText:
            return "rich text";
        default:
            return "(no window class)";
    }
}

// " (delta)", " (uninstaller)" or "" for a FileEntry's stored Kind.
std::string KindText(uint16_t kind) {
    std::string text;
    // Both bits may be set. Each adds a leading space, and substr(1) drops the first one, so both
    // together give " (delta uninstaller)".
    if (kind & FileKindDelta) text += " delta";
    if (kind & FileKindUninstaller) text += " uninstaller";
    return text.empty() ? text : " (" + text.substr(1) + ")";
}

// A text of a list in double quotes, with quotes and control characters escaped (\", \r, \n,
// \t, \xHH); backslashes, common in paths, stay as they are.
std::string Quoted(const std::string& ansi) {
    std::string text = "\"";
    // Escaping works on the UTF-8 form, so bytes of multi-byte characters (0x80 and up) pass
    // through unchanged. Only ASCII control bytes and 0x7F become "\xHH", e.g. byte 0x01 gives
    // "\x01".
    for (char c : Utf8(ansi)) {
        uint8_t b = uint8_t(c);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '"') {
            text += "\\\"";
        } else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", b);
            text += hex;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

// Prints one file table entry over several indented lines. The first line has the index, the path
// and the folder kind's name. When kFolderKindNames has no name for the kind, its number is shown
// instead; that temporary string lives until fprintf returns.
void PrintFileEntry(FILE* out, size_t index, const FileTableEntry& entry) {
    const FileEntryHeader& h = entry.header;
    const char* folder = NameOf(kFolderKindNames, h.folderKind);
    fprintf(out, "    %zu: %s  [%s]\n", index, Utf8(entry.strings[FileStringPath]).c_str(),
            folder ? folder : std::to_string(h.folderKind).c_str());
    // The FileInPartFile flag picks the wording for dataOffset: "in part" or "at". The delta kind
    // bit likewise picks the wording for the entry and language that dataEntry and dataLanguage
    // name.
    fprintf(out, "       length %u, packed %u %s %u, RotSum %s, %s entry %u in language %u\n", h.length,
            h.packedLength, h.flags & FileInPartFile ? "in part" : "at", h.dataOffset,
            Hex(h.checksum, 8).c_str(), h.kind & FileKindDelta ? "delta against" : "data of", h.dataEntry,
            h.dataLanguage);
    // The ratio is printed only for delta entries with a nonzero length, which avoids a division
    // by zero. For example, 1000 bytes stored in 250 prints "(25.0 %)".
    if ((h.kind & FileKindDelta) && h.length)
        fprintf(out, "       the delta stores the file's %u bytes in %u (%.1f %%)\n", h.length,
                h.packedLength, 100.0 * h.packedLength / h.length);
    fprintf(out, "       flags %s (%s), systems %s", Hex(h.flags, 8).c_str(),
            Joined(FileFlagNames(h.flags)).c_str(), Joined(SystemNames(h.flags)).c_str());
    // The run stage is printed only when some bit of the mask is set. Its value is the masked bits
    // shifted down by kRunStageShift.
    if (h.flags & FileRunStageMask)
        fprintf(out, ", run stage %u", (h.flags & FileRunStageMask) >> kRunStageShift);
    // The option names are looked up with the low four bits masked off, so only bits 4 and up are
    // named. The full value still appears in hex.
    fprintf(out, "\n       options %s (%s), kind %u%s, icon %u, record %u bytes\n", Hex(h.options, 8).c_str(),
            Joined(BitNames(kFileOptionNames, h.options & ~0xFu)).c_str(), h.kind, KindText(h.kind).c_str(),
            h.iconIndex, h.recordSize);
    if (entry.hasVersion)
        fprintf(out, "       version %s, language %s\n", VersionText(entry.version).c_str(),
                Hex(entry.version.languageId, 4).c_str());
    if (entry.hasTimes)
        fprintf(out, "       last write %llu (FILETIME)\n",
                (unsigned long long)FileTime(entry.times.lastWrite));
    // The names are indexed by string position. The loop starts at 1 because string 0, the path,
    // is already on the first line. Empty strings are skipped, and entries must hold no more
    // strings than the ten names here.
    static const char* const kStringNames[] = {
        "path",         "shortcut folders",  "shortcut name", "shortcut arguments", "shortcut icon",
        "desktop name", "desktop arguments", "desktop icon",  "run arguments",      "custom folder"};
    for (size_t s = 1; s < entry.strings.size(); ++s)
        if (!entry.strings[s].empty())
            fprintf(out, "       %s: %s\n", kStringNames[s], Utf8(entry.strings[s]).c_str());
}

// Zero flags give an empty string, so records without flags carry no parentheses. Otherwise the
// names come from the table that belongs to this list kind.
std::string FlagsText(SystemList kind, uint8_t flags) {
    return flags ? " (" + Joined(BitNames(ListFlagNames(kind), flags)) + ")" : "";
}

// Prints the INI, registry and patch lists in that fixed order. kTitles is indexed by the kind's
// value, so these three kinds must be 0, 1 and 2 in that order.
void PrintLists(FILE* out, const ReadLanguage& language) {
    static const char* const kTitles[] = {"INI entries", "registry entries", "file patches"};
    for (SystemList kind : {ListIni, ListRegistry, ListPatches}) {
        const ReadList& list = language.lists[kind];
        // A list that is not present prints nothing. A present but empty list still prints its
        // count of 0.
        if (!list.present) continue;
        fprintf(out, "  %s: %u\n", kTitles[kind], list.count);
        for (size_t i = 0; i < list.records.size(); ++i) {
            const ReadListRecord& r = list.records[i];
            const std::vector<std::string>& t = r.strings;
            std::string line;
            if (kind == ListIni) {
                // An INI record's strings are file, section, key and value. Only the value is
                // quoted, since it may hold spaces or control characters.
                line = Utf8(t[0]) + " [" + Utf8(t[1]) + "] " + Utf8(t[2]) + " = " + Quoted(t[3]);
            } else if (kind == ListRegistry) {
                line = ListRootText(r.root) + " " + Utf8(t[0]);
                // Without the delete flag the record writes a value. With it, an empty value name
                // means the whole key and its sub-keys are deleted; otherwise only that one value
                // is.
                if (!(r.flags & RegistryDelete))
                    line += ", value " + Quoted(t[1]) + " = " + Quoted(t[2]);
                else if (t[1].empty())
                    line += ": delete the key with its sub-keys";
                else
                    line += ": delete the value " + Quoted(t[1]);
            } else {
                line = Utf8(t[0]) + ": ";
                // The append flag takes precedence over the position. The kPatchAfterMarker
                // position means the text is written after the marker; any other position is a
                // byte offset.
                if (r.flags & PatchAppend)
                    line += "append";
                else if (r.position != kPatchAfterMarker)
                    line += "at offset " + std::to_string(r.position) + " write";
                else
                    line += "after the marker " + Quoted(r.marker) + " write";
                line += " " + Quoted(t[1]);
            }
            fprintf(out, "    %zu: %s%s\n", i, line.c_str(), FlagsText(kind, r.flags).c_str());
        }
        // Fewer records than the stored count means reading stopped early. The index of the first
        // missing record is printed, e.g. a count of 5 with 3 records read gives "(record 3 ...)".
        if (list.records.size() < list.count)
            fprintf(out, "    (record %zu does not lie inside the list)\n", list.records.size());
    }
}

// Each control's position and size come from ControlBoxOf with the layout header. The extended
// style and options are printed only when nonzero.
void PrintControls(FILE* out, const SetupLayoutHeader& layout, const std::vector<ControlRecord>& controls) {
    for (const ControlRecord& r : controls) {
        ControlBox box = ControlBoxOf(layout, r);
        fprintf(out, "      %5u %-13s %d,%d %d x %d, style %s", r.id, KindName(r.kind), box.x, box.y,
                box.width, box.height, Hex(r.style, 8).c_str());
        if (r.exStyle) fprintf(out, " ex %s", Hex(r.exStyle, 8).c_str());
        if (r.options) fprintf(out, " options %u", r.options);
        fprintf(out, "\n");
    }
}

// The side panel and banner details are printed only when their width or height is nonzero. Each
// controls heading appears only for a non-empty list; PrintControls prints nothing for an empty
// one.
void PrintPageFrame(FILE* out, const SetupLayoutHeader& layout, const ReadPageFrame& read) {
    const PageFrameRecord& f = read.frame;
    fprintf(out, "  page frame %s (flags %s): page %s, text %s, edit %s", PageName(read.pageType).c_str(),
            Hex(f.flags, 4).c_str(), ColourText(f.pageColour).c_str(), ColourText(f.pageTextColour).c_str(),
            ColourText(f.editColour).c_str());
    if (f.sidePanelWidth)
        fprintf(out, "; side panel %d wide, %s, picture %u", f.sidePanelWidth,
                ColourText(f.sidePanelColour).c_str(), f.sidePanelPicture);
    if (f.bannerHeight)
        fprintf(out, "; banner %d high, %s, text %s, picture %u", f.bannerHeight,
                ColourText(f.bannerColour).c_str(), ColourText(f.bannerTextColour).c_str(), f.bannerPicture);
    fprintf(out, "\n");
    if (!read.bannerControls.empty()) fprintf(out, "    banner controls:\n");
    PrintControls(out, layout, read.bannerControls);
    if (!read.pageControls.empty()) fprintf(out, "    page controls:\n");
    PrintControls(out, layout, read.pageControls);
}

// A read error is printed, but printing goes on with whatever the identity still holds. Icon sizes
// are joined with ", ", unlike Joined's spaces. The uninstaller's signature appears only when one
// is present.
void PrintImage(FILE* out, const SetupContents& c) {
    ImageIdentity identity = ReadImageIdentity(c);
    if (!identity.error.empty()) fprintf(out, "program image: %s\n", identity.error.c_str());
    if (!identity.icon.empty()) {
        std::string sizes;
        for (const std::string& size : identity.icon) sizes += (sizes.empty() ? "" : ", ") + size;
        fprintf(out, "icon: %s\n", sizes.c_str());
    }
    if (identity.hasVersion) {
        fprintf(out, "version information: %s\n", VersionNumbersText(identity.version).c_str());
        for (const auto& [key, value] : identity.version.strings)
            fprintf(out, "  %s: %s\n", key.c_str(), value.c_str());
    }
    if (!identity.executionLevel.empty())
        fprintf(out, "execution level: %s\n", identity.executionLevel.c_str());
    PeSignature uninstaller = UninstallerImageSignature(c);
    if (uninstaller.present) fprintf(out, "uninstaller signature: %s\n", SignatureText(uninstaller).c_str());
}

void PrintBlocks(FILE* out, const SetupContents& c) {
    // The heading's field widths match the row format below, so the columns line up.
    fprintf(out, "blocks:\n  %10s  %5s  %-20s  %5s  %10s  %10s\n", "offset", "id", "name", "flags", "stored",
            "unpacked");
    for (const ReadBlockInfo& block : c.blocks) {
        const char* name = NameOf(kBlockNames, block.header.id);
        std::string label = name ? name : "(unknown)";
        // A language index of zero or more marks a block that belongs to a language. The index is
        // added to the label, e.g. the block name followed by " [1]".
        if (block.language >= 0) label += " [" + std::to_string(block.language) + "]";
        fprintf(out, "  %10u  %5u  %-20s  %5u  %10u  %10u\n", block.offset, block.header.id, label.c_str(),
                block.header.flags, block.header.length, block.unpackedSize);
    }
}

// The installed key line is printed only when its root is nonzero. The background colour appears
// only with LayoutFullScreen. The end colour is added only with LayoutGradient, giving e.g.
// "#000000 to #0000FF".
void PrintLayout(FILE* out, const SetupContents& c) {
    const SetupLayoutHeader& l = c.layout;
    std::string face = FaceName(l.font);
    fprintf(out, "\nlayout: %d x %d, font \"%s\" height %d weight %d, button bar %d high with %zu controls\n",
            l.width, l.height, Utf8(face).c_str(), l.font.height, l.font.weight, l.buttonBarHeight,
            c.buttonBarControls.size());
    if (l.installedKeyRoot)
        fprintf(out, "  installed key: %s %s\n", Hex(l.installedKeyRoot, 8).c_str(),
                Utf8(c.installedKeyPath).c_str());
    if (!c.requiredPath.empty()) fprintf(out, "  required path: %s\n", Utf8(c.requiredPath).c_str());
    if (!c.downloadBase.empty()) fprintf(out, "  download base: %s\n", Utf8(c.downloadBase).c_str());
    fprintf(out, "  flags %s, frame flags %s, button bar colour %s", Hex(l.flags, 8).c_str(),
            Hex(l.frameFlags, 8).c_str(), ColourText(l.buttonBarColour).c_str());
    if (l.flags & LayoutFullScreen)
        fprintf(out, ", full-screen background %s%s%s", ColourText(l.backgroundColour).c_str(),
                l.flags & LayoutGradient ? " to " : "",
                l.flags & LayoutGradient ? ColourText(l.gradientEndColour).c_str() : "");
    fprintf(out, "\n");
    for (const ReadPageFrame& read : c.pageFrames) PrintPageFrame(out, l, read);
}

// pictureSlots is the size of the table, while pictures holds the entries that were read. Each
// picture's index therefore shows which slot it fills.
void PrintPictures(FILE* out, const SetupContents& c) {
    fprintf(out, "\npictures: %u slots\n", c.pictureSlots);
    for (const ReadPicture& picture : c.pictures)
        fprintf(out, "  %u: %d x %d, %u bits per pixel, at %u\n", picture.index, picture.info.width,
                picture.info.height, picture.info.bitCount, picture.offset);
}

void PrintBackground(FILE* out, const SetupContents& c) {
    // The placement bits come from the layout flags only when a layout was read; otherwise 0 is
    // shown.
    fprintf(out, "\nbackground: placement %s\n",
            Hex(c.hasLayout ? c.layout.flags & kPlacementBits : 0, 4).c_str());
    for (size_t k = 0; k < c.backgroundPictures.size(); ++k) {
        const DibInfo& info = c.backgroundPictures[k];
        fprintf(out, "  picture %zu", k);
        // There may be fewer screen variants than pictures. Pictures beyond them are printed
        // without a screen size.
        if (k < c.screenVariants.size())
            fprintf(out, " for %d x %d screens", c.screenVariants[k].width, c.screenVariants[k].height);
        fprintf(out, ": %d x %d, %u bits per pixel\n", info.width, info.height, info.bitCount);
    }
    if (c.hasBackgroundTitle) fprintf(out, "  title: %s\n", Utf8(c.backgroundTitle).c_str());
    if (c.hasTitleStyle) {
        const BackgroundTitleStyle& t = c.titleStyle;
        std::string face = FaceName(t.font);
        fprintf(out, "  title style: \"%s\" height %d weight %d%s, colour %s, shadow %s%s\n",
                Utf8(face).c_str(), t.font.height, t.font.weight, t.font.italic ? " italic" : "",
                ColourText(t.textColour).c_str(), ColourText(t.shadowColour).c_str(),
                t.rightAlign ? ", right-aligned" : "");
    }
}

// Every text with its section and index, or only their number.
void PrintTexts(FILE* out, const ReadLanguage& language, bool texts) {
    if (texts) {
        for (int s = 0; s < kTextSectionCount; ++s)
            for (size_t i = 0; i < language.texts[s].size(); ++i) {
                std::string text = Utf8(language.texts[s][i]);
                // Each newline becomes the two characters "\n", so a text stays on one output
                // line. The search resumes at at + 2 to step past the inserted pair. For example,
                // "a<newline>b" prints as a\nb. Carriage returns are left as they are.
                for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                    text.replace(at, 1, "\\n");
                fprintf(out, "  text %d/%zu: %s\n", s, i, text.c_str());
            }
    } else {
        size_t count = 0;
        for (int s = 0; s < kTextSectionCount; ++s) count += language.texts[s].size();
        fprintf(out, "  texts: %zu (list them with --texts)\n", count);
    }
}

// The location is built as folder, then " (all users)" when set, then "\" and the sub-path.
// v.entry indexes language.files, so ShortcutsOf must return indexes inside that vector. The icon
// is printed as "path,index" when either part is set.
void PrintShortcuts(FILE* out, const ReadLanguage& language) {
    std::vector<ShortcutView> shortcuts = ShortcutsOf(language);
    if (!shortcuts.empty()) fprintf(out, "  shortcuts: %zu\n", shortcuts.size());
    for (const ShortcutView& v : shortcuts) {
        std::string where = v.folder + (v.allUsers ? " (all users)" : "");
        if (!v.subPath.empty()) where += "\\" + Utf8(v.subPath);
        fprintf(out, "    %s\\%s -> entry %zu (%s)", where.c_str(), Utf8(v.name).c_str(), v.entry,
                Utf8(language.files[v.entry].strings[FileStringPath]).c_str());
        if (!v.arguments.empty()) fprintf(out, ", arguments %s", Utf8(v.arguments).c_str());
        if (!v.icon.empty() || v.iconIndex) fprintf(out, ", icon %s,%u", Utf8(v.icon).c_str(), v.iconIndex);
        fprintf(out, ", %s%s\n", kShowNames[v.show], v.logged ? "" : ", not logged (NoUninstall)");
    }
}

// The uninstaller entry's stream as the uninstaller reads it: its texts and install folder depth.
void PrintUninstaller(FILE* out, const SetupContents& c, const DataFiles& files,
                      const ReadLanguage& language) {
    // A negative entry means there is no uninstaller entry. The file data area is also required,
    // because the stream is read from it.
    int entry = UninstallerEntry(language);
    if (entry >= 0 && c.hasArea) {
        UninstallerStreamView u = ReadUninstallerStream(c, files, language.files[entry].header);
        fprintf(out, "  uninstaller (entry %d): ", entry);
        // The depth gets a plural ending unless it is 1, e.g. "2 folders up". When the stream is
        // not sound, ", " and its error are appended after the depth.
        if (u.hasTexts)
            fprintf(out, "%zu texts, the install folder %u folder%s up%s%s\n", u.texts.size(),
                    u.installFolderDepth, u.installFolderDepth == 1 ? "" : "s", u.sound ? "" : ", ",
                    u.error.c_str());
        else
            fprintf(out, "%s\n",
                    u.read ? (u.sound ? "no texts (built-in English)" : u.error.c_str())
                           : ("stream fails: " + u.error).c_str());
        for (size_t i = 0; i < u.texts.size(); ++i)
            fprintf(out, "    text %zu: %s\n", i, Utf8(u.texts[i]).c_str());
    }
}

// A false `whole` means the bytes do not divide into whole records, and this is flagged next to
// the size. Records that are damaged, or that the uninstaller passes over, show only their id,
// flags and length.
void PrintUninstallRecords(FILE* out, const ReadLanguage& language) {
    bool whole;
    std::vector<RemovalView> records = ReadRemovalRecords(language.uninstallRecords, &whole);
    fprintf(out, "  uninstall records: %zu bytes%s\n", language.uninstallRecords.size(),
            whole ? "" : " (not whole records)");
    for (const RemovalView& r : records) {
        const std::vector<std::string>& t = r.texts;
        std::string flags = r.header.flags ? ", flags " + std::to_string(r.header.flags) : "";
        if (!r.removal || r.damaged) {
            fprintf(out, "    %u: %s%s, %u bytes\n", r.header.id,
                    r.damaged ? "damaged" : "passed over by the uninstaller", flags.c_str(), r.header.length);
            continue;
        }
        std::string what;
        // The text layout depends on the record id. A registry value uses key and value name, a
        // registry key uses its key, and an INI entry uses file, section and key. Any other id
        // shows its first text in quotes.
        if (r.header.id == RemoveRegistryValue)
            what = ListRootText(r.root) + " " + Utf8(t[0]) + ", value \"" + Utf8(t[1]) + "\"";
        else if (r.header.id == RemoveRegistryKey)
            what = ListRootText(r.root) + " " + Utf8(t[0]) + " with its sub-keys";
        else if (r.header.id == RemoveIniEntry)
            what = Utf8(t[0]) + " [" + Utf8(t[1]) + "] " + Utf8(t[2]);
        else
            what = "\"" + Utf8(t[0]) + "\"";
        fprintf(out, "    %u %s: %s%s\n", r.header.id, RemovalKind(r.header.id), what.c_str(), flags.c_str());
    }
}

void PrintLanguage(FILE* out, size_t k, const SetupContents& c, const DataFiles& files,
                   const ReadLanguage& language, bool texts) {
    // The named object lives until the function returns, across every Utf8 call below for this
    // language.
    TextCodePage codePage(language.header.codePage);
    fprintf(out, "\nlanguage %zu: %s\n", k, Utf8(language.name).c_str());
    std::string wideName = WideLanguageName(c, k);
    if (!wideName.empty()) fprintf(out, "  name in UTF-16: %s\n", wideName.c_str());
    fprintf(out, "  title: %s\n", Utf8(language.title).c_str());
    // A code page of 0 is shown as 1252 with "(not given)". A language id of 0 is shown as "not
    // given".
    fprintf(out, "  code page: %u%s, language id: %s\n",
            language.header.codePage ? language.header.codePage : 1252,
            language.header.codePage ? "" : " (not given)",
            language.header.languageId ? Hex(language.header.languageId, 4).c_str() : "not given");
    fprintf(out, "  flags: %s (%s), flags2: %s (%s)\n", Hex(language.header.packFlags, 4).c_str(),
            Joined(BitNames(kPackFlagNames, language.header.packFlags)).c_str(),
            Hex(language.header.packFlags2, 8).c_str(),
            Joined(BitNames(kPackFlag2Names, language.header.packFlags2)).c_str());
    fprintf(out, "  default folder: %s\n", Utf8(language.defaultFolder).c_str());
    // Each folder-memory line depends on its own header field being nonzero, so both the registry
    // and the INI line may be printed.
    if (language.header.folderRegKey)
        fprintf(out, "  folder memory: registry root %u, %s, value \"%s\"\n", language.header.folderRegRoot,
                Utf8(language.folderRegKey).c_str(), Utf8(language.folderRegValue).c_str());
    if (language.header.folderIniFile)
        fprintf(out, "  folder memory: %s [%s] %s\n", Utf8(language.folderIniFile).c_str(),
                Utf8(language.folderIniSection).c_str(), Utf8(language.folderIniKey).c_str());
    std::vector<std::string> pages;
    for (uint8_t page : language.pages) pages.push_back(PageName(page));
    fprintf(out, "  pages: %s\n", Joined(pages).c_str());
    PrintTexts(out, language, texts);
    // The order of this language's sections is fixed: texts, file entries, shortcuts, uninstaller
    // stream, uninstall records, then lists.
    fprintf(out, "  files: %zu%s\n", language.files.size(), language.hasFileTable ? "" : " (no FileTable)");
    for (size_t i = 0; i < language.files.size(); ++i) PrintFileEntry(out, i, language.files[i]);
    PrintShortcuts(out, language);
    PrintUninstaller(out, c, files, language);
    if (language.hasUninstallRecords) PrintUninstallRecords(out, language);
    PrintLists(out, language);
}

}  // namespace

// The size and signature are printed first. When the magic offset is negative, printing stops
// after those two lines.
void PrintText(FILE* out, const std::string& path, const SetupContents& c, const DataFiles& files,
               bool texts) {
    fprintf(out, "%s: %zu bytes\n", path.c_str(), c.bytes.size());
    // Also for a program without install data, such as an installed uninstaller.
    fprintf(out, "signature: %s\n", SignatureText(c.signature).c_str());
    if (c.magicOffset < 0) return;
    TextCodePage codePage(SharedCodePage(c));
    fprintf(out, "install data magic at %lld, records from %u\n", (long long)c.magicOffset, c.recordsOffset);
    PrintImage(out, c);
    fprintf(out, "\n");
    PrintBlocks(out, c);
    if (c.hasLayout) PrintLayout(out, c);
    if (c.hasPictureTable) PrintPictures(out, c);
    // The background section is printed when there are background pictures or a title, even if
    // only one of the two exists.
    if (!c.backgroundPictures.empty() || c.hasBackgroundTitle) PrintBackground(out, c);
    if (c.hasOptions)
        fprintf(out, "\nsetup options: %s\n",
                c.options ? Joined(BitNames(kSetupOptionNames, c.options)).c_str() : "none");
    if (c.hasPreset)
        fprintf(out, "\nstart preset: page %s, language %u\n", PageName(c.preset.presetPage).c_str(),
                c.preset.presetLanguage);
    for (size_t k = 0; k < c.languages.size(); ++k) PrintLanguage(out, k, c, files, c.languages[k], texts);
    // The file data area summary comes last, after every language.
    if (c.hasArea)
        fprintf(out,
                "\narea record at %u (length field %u), size field at %u: %u bytes of file data from %u\n",
                c.areaRecordOffset, c.areaHeaderLength, c.areaSizePos, c.areaSize, c.areaStart);
}

// Prints nothing without a file data area. end is where the file data streams end; held is how far
// the setup file and its volumes reach.
void PrintDataFiles(FILE* out, const SetupContents& c, const DataFiles& files) {
    if (!c.hasArea) return;
    uint64_t end = StreamsEnd(c);
    uint64_t held = c.areaSize;
    // Each volume overwrites held with its own end, so held ends at the last volume's end. For
    // example, area 1000 with volumes at 1000+500 and 1500+500 gives held 2000.
    for (const DataVolumeFile& volume : files.volumes) held = volume.base + volume.size;
    // The section appears when there are volumes, or when the streams reach beyond the setup
    // file's own area.
    if (!files.volumes.empty() || end > c.areaSize) {
        fprintf(out,
                "data volumes: the streams need %llu bytes of file data, the setup file and %zu volume%s "
                "hold %llu\n",
                (unsigned long long)end, files.volumes.size(), files.volumes.size() == 1 ? "" : "s",
                (unsigned long long)held);
        for (const DataVolumeFile& volume : files.volumes) {
            fprintf(out, "  %u: %s, %u bytes from %llu", volume.number, volume.path.c_str(), volume.size,
                    (unsigned long long)volume.base);
            // A volume file is expected to hold the volume header plus its stated size. Any other
            // length is noted next to the volume.
            if (volume.fileSize != kVolumeHeaderSize + uint64_t(volume.size))
                fprintf(out, " (the file has %llu bytes, not %llu)", (unsigned long long)volume.fileSize,
                        (unsigned long long)(kVolumeHeaderSize + uint64_t(volume.size)));
            fprintf(out, "\n");
        }
        // When the held bytes fall short of what the streams need, the DataFiles' nextVolume text
        // is printed.
        if (held < end) fprintf(out, "  %s\n", files.nextVolume.c_str());
    }
    // Every download part is listed. Present parts show their size; absent ones are marked
    // missing.
    if (!files.parts.empty()) {
        fprintf(out, "download parts in %s:\n", files.partsFolder.c_str());
        for (const PartFile& part : files.parts) {
            if (part.present)
                fprintf(out, "  %u: %s, %llu bytes\n", part.number, part.path.c_str(),
                        (unsigned long long)part.fileSize);
            else
                fprintf(out, "  %u: %s is missing\n", part.number, part.path.c_str());
        }
    }
}

}  // namespace inspect
