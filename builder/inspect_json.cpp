// `tovra-build inspect --json`: one object, a writer per section.
#include <stdio.h>

#include "builder/inspect_printers.h"
#include "builder/inspect_views.h"
#include "builder/json_writer.h"
#include "builder/setup_verify.h"
#include "builder/uninstaller_view.h"

namespace inspect {

namespace {

// An empty list becomes an empty array, never null.
void JsonStrings(JsonWriter& json, const std::vector<std::string>& list) {
    json.BeginArray();
    for (const std::string& item : list) json.Value(item);
    json.EndArray();
}

// The text passes through Utf8 before it is written, so every JSON string is UTF-8.
void JsonText(JsonWriter& json, const std::string& key, const std::string& ansi) {
    json.Key(key);
    json.Value(Utf8(ansi));
}

// Raw numbers are written beside their decoded names, so a reader can check the names against the
// bits.
void JsonFileEntry(JsonWriter& json, size_t index, const FileTableEntry& entry) {
    const FileEntryHeader& h = entry.header;
    json.BeginObject();
    json.Member("index", uint64_t(index));
    json.Member("offset", entry.offset);
    json.Member("record_size", h.recordSize);
    json.Member("kind", h.kind);
    json.Member("icon_index", h.iconIndex);
    json.Member("flags", h.flags);
    json.Key("flag_names");
    JsonStrings(json, FileFlagNames(h.flags));
    json.Key("systems");
    JsonStrings(json, SystemNames(h.flags));
    // The run stage is the masked flag bits shifted down to a plain number.
    json.Member("run_stage", uint32_t((h.flags & FileRunStageMask) >> kRunStageShift));
    json.Member("options", h.options);
    json.Key("option_names");
    // The low four bits of the options are left out of the names; the raw `options` value still
    // holds them.
    JsonStrings(json, BitNames(kFileOptionNames, h.options & ~0xFu));
    json.Member("folder_kind", h.folderKind);
    // NameOf gives null for a kind without a name, and that is written as "".
    const char* folder = NameOf(kFolderKindNames, h.folderKind);
    json.Member("folder", folder ? folder : "");
    json.Member("checksum", h.checksum);
    json.Member("length", h.length);
    json.Member("data_offset", h.dataOffset);
    json.Member("packed_length", h.packedLength);
    json.Member("pending_path", h.pendingPath);
    json.Member("data_entry", h.dataEntry);
    json.Member("data_language", h.dataLanguage);
    json.Key("delta");  // data_entry/data_language then name its base
    json.Bool(h.kind & FileKindDelta);
    json.Key("version");
    // The "version" and "times" keys are always present and hold null when the record has no such
    // block, so readers need not test for missing keys.
    if (entry.hasVersion) {
        json.BeginObject();
        json.Member("high", entry.version.versionHigh);
        json.Member("low", entry.version.versionLow);
        json.Member("text", VersionText(entry.version));
        json.Member("language", entry.version.languageId);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("times");
    if (entry.hasTimes) {
        json.BeginObject();
        json.Member("creation", FileTime(entry.times.creation));
        json.Member("last_access", FileTime(entry.times.lastAccess));
        json.Member("last_write", FileTime(entry.times.lastWrite));
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("strings");
    json.BeginArray();
    for (const std::string& text : entry.strings) json.Value(Utf8(text));
    json.EndArray();
    json.EndObject();
}

// An absent list is null; a present one gives its stored count and the records actually read.
void JsonList(JsonWriter& json, const ReadList& list, SystemList kind) {
    if (!list.present) {
        json.Null();
        return;
    }
    // The names are looked up as [kind][i], one row per list kind in the enum's order. Ini records
    // name file, section, key and value; registry records name key, value and data; patch records
    // name file and text.
    static const char* const kStringKeys[3][4] = {
        {"file", "section", "key", "value"}, {"key", "value", "data"}, {"file", "text"}};
    json.BeginObject();
    json.Member("count", list.count);
    json.Key("entries");
    json.BeginArray();
    for (const ReadListRecord& r : list.records) {
        json.BeginObject();
        json.Member("offset", r.offset);
        json.Member("flags", uint32_t(r.flags));
        json.Key("flag_names");
        JsonStrings(json, BitNames(ListFlagNames(kind), r.flags));
        // Only registry records carry a root and only patch records a position and marker, so the
        // other kinds omit those keys.
        if (kind == ListRegistry) {
            json.Member("root", r.root);
            json.Member("root_name", ListRootText(r.root));
        }
        if (kind == ListPatches) json.Member("position", r.position);
        for (size_t i = 0; i < r.strings.size(); ++i) JsonText(json, kStringKeys[kind][i], r.strings[i]);
        if (kind == ListPatches) JsonText(json, "marker", r.marker);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Each rect is an array in the order left, top, right, bottom.
void JsonControls(JsonWriter& json, const std::vector<ControlRecord>& controls) {
    json.BeginArray();
    for (const ControlRecord& r : controls) {
        json.BeginObject();
        json.Member("kind", r.kind);
        json.Member("id", r.id);
        json.Member("style", r.style);
        json.Member("ex_style", r.exStyle);
        json.Member("options", r.options);
        json.Key("rect");
        json.BeginArray();
        json.Value(r.left);
        json.Value(r.top);
        json.Value(r.right);
        json.Value(r.bottom);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

// The page type and offset come from the read wrapper, and the colours and pictures come from the
// stored frame record.
void JsonPageFrame(JsonWriter& json, const ReadPageFrame& read) {
    const PageFrameRecord& f = read.frame;
    json.BeginObject();
    json.Member("page", uint32_t(read.pageType));
    json.Member("offset", read.offset);
    json.Member("flags", f.flags);
    json.Member("page_colour", f.pageColour);
    json.Member("page_text_colour", f.pageTextColour);
    json.Member("edit_colour", f.editColour);
    json.Member("side_panel_width", f.sidePanelWidth);
    json.Member("side_panel_colour", f.sidePanelColour);
    json.Member("side_panel_picture", f.sidePanelPicture);
    json.Member("banner_height", f.bannerHeight);
    json.Member("banner_colour", f.bannerColour);
    json.Member("banner_text_colour", f.bannerTextColour);
    json.Member("banner_picture", f.bannerPicture);
    json.Key("banner_controls");
    JsonControls(json, read.bannerControls);
    json.Key("page_controls");
    JsonControls(json, read.pageControls);
    json.EndObject();
}

// The JSON names of a removal record's texts, by id.
std::vector<const char*> RemovalTextNames(uint16_t id) {
    if (id == RemoveRegistryValue) return {"key", "value"};
    if (id == RemoveRegistryKey) return {"key"};
    if (id == RemoveIniEntry) return {"file", "section", "key"};
    // Any id not named above gets a single "title".
    return {"title"};
}

// "signature": whether the file is signed, by whom, with which digest.
void JsonSignature(JsonWriter& json, const char* key, const PeSignature& signature) {
    json.Key(key);
    json.BeginObject();
    // "signed" is true only when the signature is both present and readable. Signer and digest are
    // written either way and may be empty.
    json.Member("signed", signature.present && signature.readable);
    json.Member("signer", signature.signer);
    json.Member("digest", signature.digestName);
    json.EndObject();
}

void JsonImage(JsonWriter& json, const SetupContents& c) {
    // The identity is read once here from the setup's own image, and `error` is written even when
    // other parts succeeded.
    ImageIdentity identity = ReadImageIdentity(c);
    json.Key("image");
    json.BeginObject();
    json.Member("error", identity.error);
    json.Key("icon");
    JsonStrings(json, identity.icon);
    json.Key("version");
    if (identity.hasVersion) {
        json.BeginObject();
        json.Member("numbers", VersionNumbersText(identity.version));
        json.Key("strings");
        json.BeginObject();
        // The object's keys are the version strings' own names, so their set depends on the image.
        for (const auto& [key, value] : identity.version.strings) json.Member(key, value);
        json.EndObject();
        json.EndObject();
    } else {
        json.Null();
    }
    json.Member("execution_level", identity.executionLevel);
    json.EndObject();
}

void JsonBlocks(JsonWriter& json, const SetupContents& c) {
    json.Key("blocks");
    json.BeginArray();
    for (const ReadBlockInfo& block : c.blocks) {
        json.BeginObject();
        json.Member("offset", block.offset);
        json.Member("id", block.header.id);
        const char* name = NameOf(kBlockNames, block.header.id);
        json.Member("name", name ? name : "");
        json.Member("flags", block.header.flags);
        json.Member("length", block.header.length);
        json.Member("unpacked_size", block.unpackedSize);
        json.Key("method");
        // A block is "raw" when its compressed flag is clear. The start-preset and setup-options
        // blocks are "raw" whatever their flag says. Otherwise the read stream method picks the
        // name, and any other method is "unknown".
        json.Value(!(block.header.flags & BlockCompressed) ||
                           (block.header.id == BlockStartPreset || block.header.id == BlockSetupOptions)
                       ? "raw"
                   : block.method == StreamZlib  ? "zlib"
                   : block.method == StreamBzip2 ? "bzip2"
                                                 : "unknown");
        // The language is widened to a signed 64-bit number before it is written.
        json.Member("language", int64_t(block.language));
        json.EndObject();
    }
    json.EndArray();
}

void JsonLayout(JsonWriter& json, const SetupContents& c) {
    json.Key("layout");
    // Without a layout the whole section is null, including the button bar, the installed key and
    // the page frames.
    if (c.hasLayout) {
        const SetupLayoutHeader& l = c.layout;
        json.BeginObject();
        json.Member("flags", l.flags);
        json.Member("width", l.width);
        json.Member("height", l.height);
        json.Member("frame_flags", l.frameFlags);
        json.Key("font");
        json.BeginObject();
        std::string face = FaceName(l.font);
        JsonText(json, "face", face);
        json.Member("height", l.font.height);
        json.Member("weight", l.font.weight);
        json.Member("charset", uint32_t(l.font.charSet));
        json.EndObject();
        json.Member("button_bar_colour", l.buttonBarColour);
        json.Member("button_bar_height", l.buttonBarHeight);
        json.Key("button_bar_controls");
        JsonControls(json, c.buttonBarControls);
        json.Member("installed_key_root", l.installedKeyRoot);
        JsonText(json, "installed_key_path", c.installedKeyPath);
        JsonText(json, "required_path", c.requiredPath);
        JsonText(json, "download_base", c.downloadBase);
        json.Key("page_frames");
        json.BeginArray();
        // These are the raw frame values from the layout header. The decoded frames follow under
        // "frames".
        for (uint32_t frame : l.pageFrames) json.Value(frame);
        json.EndArray();
        json.Member("background_colour", l.backgroundColour);
        json.Member("gradient_end_colour", l.gradientEndColour);
        json.Key("frames");
        json.BeginArray();
        for (const ReadPageFrame& frame : c.pageFrames) JsonPageFrame(json, frame);
        json.EndArray();
        json.EndObject();
    } else {
        json.Null();
    }
}

void JsonPictures(JsonWriter& json, const SetupContents& c) {
    json.Key("pictures");
    // "slots" is the table's size and "pictures" lists only the pictures that were read, so the
    // two counts can differ.
    if (c.hasPictureTable) {
        json.BeginObject();
        json.Member("slots", c.pictureSlots);
        json.Key("pictures");
        json.BeginArray();
        for (const ReadPicture& picture : c.pictures) {
            json.BeginObject();
            json.Member("index", picture.index);
            json.Member("offset", picture.offset);
            json.Member("width", picture.info.width);
            json.Member("height", picture.info.height);
            json.Member("bit_count", uint32_t(picture.info.bitCount));
            json.Member("colours", picture.info.colours);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    } else {
        json.Null();
    }
}

void JsonBackground(JsonWriter& json, const SetupContents& c) {
    json.Key("background");
    json.BeginObject();
    // Without a layout the placement is 0 rather than null.
    json.Member("placement", c.hasLayout ? c.layout.flags & kPlacementBits : 0);
    json.Key("pictures");
    json.BeginArray();
    for (size_t k = 0; k < c.backgroundPictures.size(); ++k) {
        const DibInfo& info = c.backgroundPictures[k];
        json.BeginObject();
        // Screen sizes are matched by index. A picture beyond the screen-variant list has no
        // screen_width or screen_height.
        if (k < c.screenVariants.size()) {
            json.Member("screen_width", c.screenVariants[k].width);
            json.Member("screen_height", c.screenVariants[k].height);
        }
        json.Member("width", info.width);
        json.Member("height", info.height);
        json.Member("bit_count", uint32_t(info.bitCount));
        json.EndObject();
    }
    json.EndArray();
    if (c.hasBackgroundTitle)
        JsonText(json, "title", c.backgroundTitle);
    else
        json.Key("title"), json.Null();
    json.Key("title_style");
    if (c.hasTitleStyle) {
        const BackgroundTitleStyle& t = c.titleStyle;
        json.BeginObject();
        json.Member("colour", t.textColour);
        json.Member("shadow_colour", t.shadowColour);
        json.Member("right_align", t.rightAlign);
        std::string face = FaceName(t.font);
        JsonText(json, "face", face);
        json.Member("height", t.font.height);
        json.Member("weight", t.font.weight);
        json.Member("italic", uint32_t(t.font.italic));
        json.EndObject();
    } else {
        json.Null();
    }
    json.EndObject();
}

void JsonSetupOptions(JsonWriter& json, const SetupContents& c) {
    json.Key("setup_options");
    if (c.hasOptions) {
        json.BeginObject();
        json.Member("bits", c.options);
        json.Key("names");
        JsonStrings(json, BitNames(kSetupOptionNames, c.options));
        json.EndObject();
    } else {
        json.Null();
    }
}

void JsonPreset(JsonWriter& json, const SetupContents& c) {
    json.Key("preset");
    if (c.hasPreset) {
        json.BeginObject();
        json.Member("page", c.preset.presetPage);
        json.Member("language", c.preset.presetLanguage);
        json.EndObject();
    } else {
        json.Null();
    }
}

// A language's text sections; null for a section the language does not store.
void JsonTexts(JsonWriter& json, const ReadLanguage& language) {
    json.Key("texts");
    json.BeginArray();
    // The array always has kTextSectionCount slots, so a section's position matches its number
    // even when earlier sections are missing.
    for (int s = 0; s < kTextSectionCount; ++s) {
        if (!language.sectionPresent[s]) {
            json.Null();
            continue;
        }
        json.BeginArray();
        for (const std::string& text : language.texts[s]) json.Value(Utf8(text));
        json.EndArray();
    }
    json.EndArray();
}

void JsonShortcuts(JsonWriter& json, const ReadLanguage& language) {
    json.Key("shortcuts");
    json.BeginArray();
    // Each view points at its file entry by index. The target path and the systems come from that
    // entry, not from the view.
    for (const ShortcutView& v : ShortcutsOf(language)) {
        json.BeginObject();
        json.Member("entry", uint64_t(v.entry));
        JsonText(json, "target", language.files[v.entry].strings[FileStringPath]);
        json.Key("desktop");
        json.Bool(v.desktop);
        JsonText(json, "folder_part", v.folderPart);
        json.Member("folder", v.folder);
        JsonText(json, "sub_path", v.subPath);
        json.Member("depth", uint64_t(v.depth));
        json.Key("all_users");
        json.Bool(v.allUsers);
        JsonText(json, "name", v.name);
        JsonText(json, "arguments", v.arguments);
        JsonText(json, "icon", v.icon);
        json.Member("icon_index", uint64_t(v.iconIndex));
        // The show mode is written by name from kShowNames, indexed by the view's value.
        json.Member("show", std::string(kShowNames[v.show]));
        json.Key("logged");
        json.Bool(v.logged);
        json.Key("systems");
        JsonStrings(json, SystemNames(language.files[v.entry].header.flags));
        json.EndObject();
    }
    json.EndArray();
}

// The uninstaller entry's stream as the uninstaller reads it: its texts and install folder depth.
void JsonUninstaller(JsonWriter& json, const SetupContents& c, const DataFiles& files,
                     const ReadLanguage& language) {
    json.Key("uninstaller");
    int entry = UninstallerEntry(language);
    // The object is null when the language has no uninstaller entry (a negative index) or the
    // setup has no data area, because the stream cannot be read without both.
    if (entry < 0 || !c.hasArea) {
        json.Null();
    } else {
        UninstallerStreamView u = ReadUninstallerStream(c, files, language.files[entry].header);
        json.BeginObject();
        json.Member("entry", uint64_t(entry));
        json.Key("read");
        json.Bool(u.read);
        json.Key("sound");
        json.Bool(u.sound);
        json.Key("error");
        // An empty error is written as null rather than "".
        if (u.error.empty())
            json.Null();
        else
            json.Value(u.error);
        json.Member("install_folder_depth", uint64_t(u.installFolderDepth));
        json.Key("texts");
        if (u.hasTexts) {
            json.BeginArray();
            for (const std::string& text : u.texts) json.Value(Utf8(text));
            json.EndArray();
        } else {
            json.Null();
        }
        json.EndObject();
    }
}

void JsonUninstallRecords(JsonWriter& json, const ReadLanguage& language) {
    json.Key("uninstall_records");
    bool whole = false;
    std::vector<RemovalView> records;
    // Records are parsed only when the language stores them; `whole` is set by the reader.
    if (language.hasUninstallRecords) records = ReadRemovalRecords(language.uninstallRecords, &whole);
    if (!language.hasUninstallRecords) {
        json.Null();
    } else {
        json.BeginArray();
        for (const RemovalView& r : records) {
            json.BeginObject();
            json.Member("id", uint64_t(r.header.id));
            json.Member("flags", uint64_t(r.header.flags));
            json.Member("length", uint64_t(r.header.length));
            // Records that are not removals are written as "other" with only their header and
            // damage flag.
            json.Member("kind", std::string(r.removal ? RemovalKind(r.header.id) : "other"));
            json.Key("damaged");
            json.Bool(r.damaged);
            // Texts and roots are written only for undamaged removal records. Registry ids add the
            // root, and the names stop at whichever of the name list or the text list is shorter.
            if (r.removal && !r.damaged) {
                if (r.header.id == RemoveRegistryValue || r.header.id == RemoveRegistryKey) {
                    json.Member("root", uint64_t(r.root));
                    json.Member("root_name", ListRootText(r.root));
                }
                std::vector<const char*> names = RemovalTextNames(r.header.id);
                for (size_t i = 0; i < names.size() && i < r.texts.size(); ++i)
                    JsonText(json, names[i], r.texts[i]);
            }
            json.EndObject();
        }
        json.EndArray();
    }
    json.Key("uninstall_records_whole");
    // The flag is true when there is nothing to read, so false always means a stored block was not
    // read whole.
    json.Bool(!language.hasUninstallRecords || whole);
}

void JsonLanguage(JsonWriter& json, size_t index, const SetupContents& c, const DataFiles& files,
                  const ReadLanguage& language) {
    TextCodePage codePage(language.header.codePage);
    json.BeginObject();
    json.Member("index", uint64_t(index));
    // A stored code page of 0 is written as 1252.
    json.Member("code_page", language.header.codePage ? language.header.codePage : 1252u);
    json.Member("language_id", uint32_t(language.header.languageId));
    JsonText(json, "name", language.name);
    std::string wideName = WideLanguageName(c, index);
    json.Key("wide_name");
    if (wideName.empty())
        json.Null();
    else
        json.Value(wideName);
    JsonText(json, "title", language.title);
    json.Member("pack_flags", language.header.packFlags);
    json.Key("pack_flag_names");
    JsonStrings(json, BitNames(kPackFlagNames, language.header.packFlags));
    json.Member("pack_flags2", language.header.packFlags2);
    json.Key("pack_flag2_names");
    JsonStrings(json, BitNames(kPackFlag2Names, language.header.packFlags2));
    JsonText(json, "default_folder", language.defaultFolder);
    json.Key("folder_registry");
    // Each folder source is an object only when its header field is nonzero, and null otherwise.
    if (language.header.folderRegKey) {
        json.BeginObject();
        json.Member("root", language.header.folderRegRoot);
        JsonText(json, "key", language.folderRegKey);
        JsonText(json, "value", language.folderRegValue);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("folder_ini");
    if (language.header.folderIniFile) {
        json.BeginObject();
        JsonText(json, "file", language.folderIniFile);
        JsonText(json, "section", language.folderIniSection);
        JsonText(json, "key", language.folderIniKey);
        json.EndObject();
    } else {
        json.Null();
    }
    // The page numbers and page names come from the same list in the same order, so they pair by
    // index.
    json.Key("pages");
    json.BeginArray();
    for (uint8_t page : language.pages) json.Value(uint32_t(page));
    json.EndArray();
    json.Key("page_names");
    json.BeginArray();
    for (uint8_t page : language.pages) json.Value(PageName(page));
    json.EndArray();
    JsonTexts(json, language);
    json.Key("has_file_table");
    json.Bool(language.hasFileTable);
    json.Key("files");
    json.BeginArray();
    for (size_t i = 0; i < language.files.size(); ++i) JsonFileEntry(json, i, language.files[i]);
    json.EndArray();
    JsonShortcuts(json, language);
    JsonUninstaller(json, c, files, language);
    JsonUninstallRecords(json, language);
    json.Key("ini");
    // Each list goes under its own key and is null when the language lacks it.
    JsonList(json, language.lists[ListIni], ListIni);
    json.Key("registry");
    JsonList(json, language.lists[ListRegistry], ListRegistry);
    json.Key("patches");
    JsonList(json, language.lists[ListPatches], ListPatches);
    json.EndObject();
}

void JsonArea(JsonWriter& json, const SetupContents& c) {
    json.Key("area");
    // Without an area the whole object is null, and streams_end is left out with it.
    if (c.hasArea) {
        json.BeginObject();
        json.Member("record_offset", c.areaRecordOffset);
        json.Member("record_length", c.areaHeaderLength);
        json.Member("size_offset", c.areaSizePos);
        json.Member("start", c.areaStart);
        json.Member("size", c.areaSize);
        // streams_end is derived by StreamsEnd from the contents, not stored in the area record.
        json.Member("streams_end", StreamsEnd(c));
        json.EndObject();
    } else {
        json.Null();
    }
}

void JsonDataFiles(JsonWriter& json, const DataFiles& files) {
    json.Key("volumes");
    json.BeginArray();
    for (const DataVolumeFile& volume : files.volumes) {
        json.BeginObject();
        json.Member("number", volume.number);
        json.Member("file", volume.path);
        // A volume's base and size describe its place in the data, and file_size is the size of
        // the file found on disk, so the two can be compared.
        json.Member("base", volume.base);
        json.Member("size", volume.size);
        json.Member("file_size", volume.fileSize);
        json.EndObject();
    }
    json.EndArray();
    json.Member("parts_folder", files.partsFolder);
    json.Key("parts");
    json.BeginArray();
    for (const PartFile& part : files.parts) {
        json.BeginObject();
        json.Member("number", part.number);
        json.Member("file", part.path);
        json.Key("present");
        // A missing part stays listed with "present" false.
        json.Bool(part.present);
        json.Member("file_size", part.fileSize);
        json.EndObject();
    }
    json.EndArray();
}

void JsonVerify(JsonWriter& json, bool verified, const std::vector<std::string>& failures,
                const std::vector<std::string>& warnings) {
    json.Key("verify");
    // Null means the checks were not run, which keeps it apart from a run with no failures. "ok"
    // depends only on failures, never on warnings.
    if (verified) {
        json.BeginObject();
        json.Key("ok");
        json.Bool(failures.empty());
        json.Key("failures");
        JsonStrings(json, failures);
        json.Key("warnings");
        JsonStrings(json, warnings);
        json.EndObject();
    } else {
        json.Null();
    }
}

}  // namespace

// The whole object is built in memory and printed once with a trailing newline, so a failure
// midway writes nothing. The sections always appear in this order.
void PrintJson(FILE* out, const std::string& path, const SetupContents& c, const DataFiles& files,
               bool verified, const std::vector<std::string>& failures,
               const std::vector<std::string>& warnings) {
    // Top-level texts use the code page the languages share; each language sets its own code page
    // inside JsonLanguage.
    TextCodePage codePage(SharedCodePage(c));
    JsonWriter json;
    json.BeginObject();
    json.Member("file", path);
    json.Member("size", uint64_t(c.bytes.size()));
    json.Member("magic_offset", c.magicOffset);
    json.Member("records_offset", c.recordsOffset);
    JsonImage(json, c);
    JsonSignature(json, "signature", c.signature);
    // The uninstaller's signature is looked up in its own image, apart from the setup file's
    // signature above.
    JsonSignature(json, "uninstaller_signature", UninstallerImageSignature(c));
    JsonBlocks(json, c);
    JsonLayout(json, c);
    JsonPictures(json, c);
    JsonBackground(json, c);
    JsonSetupOptions(json, c);
    JsonPreset(json, c);
    json.Key("languages");
    json.BeginArray();
    for (size_t k = 0; k < c.languages.size(); ++k) JsonLanguage(json, k, c, files, c.languages[k]);
    json.EndArray();
    JsonArea(json, c);
    JsonDataFiles(json, files);
    json.Key("problems");
    // Problems are always written as an array, empty for a well-formed file.
    JsonStrings(json, c.problems);
    JsonVerify(json, verified, failures, warnings);
    json.EndObject();
    fprintf(out, "%s\n", json.Text().c_str());
}

}  // namespace inspect
