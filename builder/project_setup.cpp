// The [setup] table: the wizard's window, look and full-screen background, the data options
// (volumes, downloads, the uninstaller) and the setup file's identity.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <filesystem>
#include <optional>

#include "builder/default_look.h"
#include "builder/file_sources.h"
#include "builder/file_targets.h"
#include "builder/picture_files.h"
#include "builder/project_tables.h"
#include "builder/utf8_paths.h"

namespace fs = std::filesystem;

namespace project_reading {

namespace {

// A colour written "#RRGGBB", stored as a COLORREF (0x00BBGGRR); with `system`, "default"
// asks for the system's colour.
bool GetColour(Context& ctx, const toml::table& table, const char* key, bool system, uint32_t* out) {
    std::string text;
    if (!GetString(ctx, table, key, &text)) return false;
    // Only these two spellings count, and only when `system` is set. "DEFAULT", or "default" for a
    // non-system colour, falls through to the hex check and is reported as an error.
    if (system && (text == "default" || text == "Default")) {
        *out = kDefaultColour;
        return true;
    }
    // The text must be exactly seven characters: '#' and then six hex digits. The search starts at
    // index 1 so that the '#' itself is not tested. "#FFF", "#1234567" and "red" all fail.
    bool ok = text.size() == 7 && text[0] == '#' &&
              text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) {
        Error(ctx, Find(table, key)->source(),
              std::string("'") + key + "' must be a colour \"#RRGGBB\"" + (system ? " or \"default\"" : ""));
        return false;
    }
    // Example: "#1A2B3C" gives rgb 0x1A2B3C, and swapping the outer bytes stores 0x3C2B1A. strtoul
    // cannot stop early here, because the check above has already confirmed six hex digits.
    uint32_t rgb = uint32_t(strtoul(text.c_str() + 1, nullptr, 16));
    *out = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
    return true;
}

void GetOptionalColour(Context& ctx, const toml::table& table, const char* key,
                       std::optional<uint32_t>* out) {
    uint32_t colour;
    // `out` is written only when a colour was read. An absent or bad key leaves it as it was, and
    // "default" stores kDefaultColour, so "default" is distinguishable from leaving the key out.
    if (GetColour(ctx, table, key, true, &colour)) *out = colour;
}

// A picture file of the project, or "" for none. Transparent parts are laid over `background`.
void GetPicture(Context& ctx, const toml::table& table, const char* key, uint32_t background,
                ProjectPicture* picture) {
    std::string path;
    if (!GetString(ctx, table, key, &path)) return;
    // `given` is set as soon as the key holds a string, before the empty check and before reading.
    // An explicit "" is therefore recorded as "no picture", which is distinct from an absent key.
    // A file that fails to load still counts as given.
    picture->given = true;
    if (path.empty()) return;
    std::string why;
    // The picture is read into picture->dib with its transparent parts composed over `background`.
    // On failure the error names the key and the path and gives the reader's reason.
    if (!ReadPictureFile(Resolve(ctx, path), background, &picture->dib, &why))
        Error(ctx, Find(table, key)->source(), std::string(key) + " '" + path + "': " + why);
}

// The colours, pictures and full-screen background of the wizard.
void ReadLook(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    ProjectLook& look = setup->look;
    // Each boolean key maps to one layout flag. true ORs the flag in, but false leaves layoutFlags
    // unchanged, so a flag already set elsewhere cannot be cleared from here.
    struct Bit {
        const char* key;
        uint32_t bit;
    } bits[] = {{"full_screen", LayoutFullScreen},
                {"gradient", LayoutGradient},
                {"start_maximized", LayoutStartMaximized},
                {"captioned_background", LayoutCaptionedBackground}};
    bool on;
    for (const Bit& bit : bits)
        if (GetBool(ctx, table, bit.key, &on) && on) setup->layoutFlags |= bit.bit;
    GetBool(ctx, table, "page_title_in_caption", &look.pageTitleInCaption);
    // These two colours accept only "#RRGGBB". Passing false means "default" is not offered for
    // them.
    GetColour(ctx, table, "background_colour", false, &look.backgroundColour);
    GetColour(ctx, table, "gradient_end_colour", false, &look.gradientEndColour);
    GetOptionalColour(ctx, table, "page_colour", &look.pageColour);
    GetOptionalColour(ctx, table, "page_text_colour", &look.pageTextColour);
    GetOptionalColour(ctx, table, "edit_colour", &look.editColour);
    GetOptionalColour(ctx, table, "banner_colour", &look.bannerColour);
    GetOptionalColour(ctx, table, "banner_text_colour", &look.bannerTextColour);
    GetOptionalColour(ctx, table, "side_panel_colour", &look.sidePanelColour);
    GetOptionalColour(ctx, table, "button_bar_colour", &look.buttonBarColour);
    // The pictures are read after every colour key, so the backdrop they are composed over is the
    // panel colour that LookColours derives from this table's values. Reading a picture before the
    // colours would compose it over stale colours.
    GetPicture(ctx, table, "side_picture", OpaqueColour(LookColours(look, true).sidePanel),
               &look.sidePicture);
    GetPicture(ctx, table, "banner_picture", OpaqueColour(LookColours(look, false).banner),
               &look.bannerPicture);
}

// Placement of the background picture: "stretch", "tile", or a horizontal and a vertical word
// ("right bottom"); a single "centre" centres both ways.
bool PlacementBits(const std::string& text, uint32_t* bits) {
    // "left" and "top" add no bit: they are the zero default of each axis, yet they still count as
    // valid words.
    auto horizontal = [](const std::string& w, uint32_t* b) {
        if (w == "left") return true;
        // The comma expression ORs the bit in and then returns true.
        if (w == "centre" || w == "center") return *b |= LayoutPictureCentreX, true;
        if (w == "right") return *b |= LayoutPictureRight, true;
        return false;
    };
    auto vertical = [](const std::string& w, uint32_t* b) {
        if (w == "top") return true;
        if (w == "centre" || w == "center") return *b |= LayoutPictureCentreY, true;
        if (w == "bottom") return *b |= LayoutPictureBottom, true;
        return false;
    };
    *bits = 0;
    // Only the first space splits the text, and the order is horizontal then vertical. "right
    // bottom" gives Right|Bottom. "bottom right" fails because "bottom" is not a horizontal word,
    // and "left  top" fails because " top" keeps the second space.
    size_t space = text.find(' ');
    if (space != std::string::npos)
        return horizontal(text.substr(0, space), bits) && vertical(text.substr(space + 1), bits);
    // "stretch" and "tile" replace all bits instead of adding to them.
    if (text == "stretch") return *bits = LayoutPictureStretch, true;
    if (text == "tile") return *bits = LayoutPictureTile, true;
    if (text == "centre" || text == "center")
        return *bits = LayoutPictureCentreX | LayoutPictureCentreY, true;
    // A single word sets one axis and leaves the other at its zero default. "right" gives only
    // Right, while "bottom" fails the horizontal test and sets Bottom. Any other word fails both
    // tests and returns false.
    return horizontal(text, bits) || vertical(text, bits);
}

// A picture of the full-screen background; transparent parts lie over the background colour.
bool GetBackgroundPicture(Context& ctx, const toml::table& table, const char* key, const ProjectSetup& setup,
                          ProjectBackgroundVariant* variant) {
    std::string path, why;
    if (!GetString(ctx, table, key, &path)) return false;
    // Unlike GetPicture, this function has no empty-path case. The backdrop is the background
    // colour, which ReadLook has already read because ReadSetup calls it before ReadBackground.
    if (!ReadPictureFile(Resolve(ctx, path), setup.look.backgroundColour, &variant->dib, &why)) {
        Error(ctx, Find(table, key)->source(), std::string(key) + " '" + path + "': " + why);
        return false;
    }
    DibInfo info;
    // The size is taken from the DIB header. For a list entry, ReadBackground then overwrites it
    // with the entry's own width and height.
    ParseDib(variant->dib.data(), variant->dib.size(), &info);
    variant->width = info.width;
    variant->height = info.height;
    return true;
}

// The full-screen background's pictures (one, or one per screen size) and its title.
void ReadBackground(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    ProjectBackground& background = setup->background;
    const toml::node* single = Find(table, "background_picture");
    const toml::node* list = Find(table, "background_pictures");
    // When both keys are given, one error is reported. The single picture is then skipped (see the
    // !list test below), and the list is still read.
    if (single && list)
        Error(ctx, list->source(), "give either 'background_picture' or 'background_pictures'");
    // One variant is reused for every picture. push_back stores a copy each time, so later reads
    // do not change entries already stored.
    ProjectBackgroundVariant variant;
    if (single && !list && GetBackgroundPicture(ctx, table, "background_picture", *setup, &variant))
        background.variants.push_back(variant);
    if (list) {
        const toml::array* items = list->as_array();
        // The whole list is rejected at once unless it is a non-empty array of tables. That
        // guarantee is what makes the as_table() dereference below valid for each item.
        if (!items || items->empty() || !items->is_array_of_tables())
            Error(ctx, list->source(),
                  "'background_pictures' must be a list of { width, height, picture } tables");
        else
            for (const toml::node& item : *items) {
                const toml::table& entry = *item.as_table();
                CheckKeys(ctx, entry, {"width", "height", "picture"}, "a background picture");
                int64_t width = 0, height = 0;
                // The && short-circuits, so height is neither read nor range-checked when width is
                // absent or out of 1 to 100000.
                bool sized = GetInteger(ctx, entry, "width", 1, 100000, &width) &&
                             GetInteger(ctx, entry, "height", 1, 100000, &height);
                // Missing keys are checked after the reads, and the entry is skipped. An entry
                // with an unreadable picture is likewise left out, so `variants` may end up
                // holding fewer pictures than the list.
                if (!Find(entry, "width") || !Find(entry, "height") || !Find(entry, "picture")) {
                    Error(ctx, entry.source(), "a background picture needs 'width', 'height' and 'picture'");
                    continue;
                }
                // The stored size is the one written in the entry, not the picture's own. It
                // replaces the header size that GetBackgroundPicture filled in.
                if (sized && GetBackgroundPicture(ctx, entry, "picture", *setup, &variant)) {
                    variant.width = int32_t(width);
                    variant.height = int32_t(height);
                    background.variants.push_back(variant);
                }
            }
    }
    // The default is "centre". With the key absent, GetString fails and the call below still turns
    // "centre" into CentreX|CentreY.
    std::string placement = "centre";
    uint32_t bits = 0;
    // A bad word is reported here. The call below then fails again on the same text, so no
    // placement bits are added.
    if (GetString(ctx, table, "background_placement", &placement) && !PlacementBits(placement, &bits))
        Error(ctx, Find(table, "background_placement")->source(),
              "'background_placement' must be \"stretch\", \"tile\", \"centre\" or a horizontal word (left, "
              "centre, "
              "right) and a vertical word (top, centre, bottom), such as \"right bottom\"");
    // Placement bits enter layoutFlags only when at least one background picture was read. Calling
    // PlacementBits again also covers the case where the key is absent, in which `bits` was never
    // computed.
    if (!background.variants.empty() && PlacementBits(placement, &bits)) setup->layoutFlags |= bits;

    GetText(ctx, table, "background_title", &background.title);
    int64_t value;
    // The name is limited to 31 characters, measured with size() on the stored text.
    if (GetText(ctx, table, "background_title_font", &background.font) && background.font.size() > 31)
        Error(ctx, Find(table, "background_title_font")->source(), "font name is longer than 31 characters");
    if (GetInteger(ctx, table, "background_title_size", 1, 500, &value)) background.fontSize = int32_t(value);
    if (GetInteger(ctx, table, "background_title_weight", 1, 1000, &value))
        background.weight = int32_t(value);
    GetBool(ctx, table, "background_title_italic", &background.italic);
    GetColour(ctx, table, "background_title_colour", false, &background.colour);
    GetColour(ctx, table, "background_title_shadow_colour", false, &background.shadowColour);
    std::string align;
    // A wrong word is reported, yet rightAlign is still assigned, as false.
    if (GetString(ctx, table, "background_title_align", &align)) {
        if (align != "left" && align != "right")
            Error(ctx, Find(table, "background_title_align")->source(),
                  "'background_title_align' must be \"left\" or \"right\"");
        background.rightAlign = align == "right";
    }
    // An empty title, whether absent or given as "", makes each styling key present an error of
    // its own. The styling values were already stored above.
    if (background.title.empty())
        for (const char* key : {"background_title_font", "background_title_size", "background_title_weight",
                                "background_title_italic", "background_title_colour",
                                "background_title_shadow_colour", "background_title_align"})
            if (const toml::node* node = Find(table, key))
                Error(ctx, node->source(), std::string("'") + key + "' needs 'background_title'");
    // The background window, and so all of this, exists only in full-screen mode.
    if (!(setup->layoutFlags & LayoutFullScreen))
        for (const char* key :
             {"background_picture", "background_pictures", "background_placement", "background_title"})
            if (const toml::node* node = Find(table, key))
                Error(ctx, node->source(), std::string("'") + key + "' needs 'full_screen = true'");
}

// A size of the project: a number of bytes, or a string such as "1.44MB" (see ParseByteSize).
bool GetSize(Context& ctx, const toml::table& table, const char* key, uint64_t low, uint64_t high,
             uint64_t* out) {
    const toml::node* node = Find(table, key);
    if (!node) return false;
    uint64_t value = 0;
    bool ok = false;
    // A negative integer sets ok to false. It is still cast to uint64_t on the next line, but that
    // value is never used because the !ok branch returns first.
    if (node->is_integer()) {
        ok = node->as_integer()->get() >= 0;
        value = uint64_t(node->as_integer()->get());
    } else if (node->is_string()) {
        ok = ParseByteSize(node->as_string()->get(), &value);
    }
    if (!ok) {
        Error(ctx, node->source(),
              std::string("'") + key +
                  "' must be a number of bytes or a size such as \"1.44MB\", \"640KB\" or \"floppy\"");
        return false;
    }
    // Both bounds are inclusive. volume_size, for example, must be at least kVolumeHeaderSize + 1.
    if (value < low || value > high) {
        Error(ctx, node->source(),
              std::string("'") + key + "' must be from " + std::to_string(low) + " to " +
                  std::to_string(high) + " bytes");
        return false;
    }
    *out = value;
    return true;
}

// Split data volumes, download parts and the uninstaller.
void ReadDataOptions(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    // A volume holds its u32 size field and at least one byte of data.
    if (GetSize(ctx, table, "volume_size", kVolumeHeaderSize + 1, 0xFFFFFFFFu, &setup->volumeSize))
        setup->volumeSizeAt = Location(Find(table, "volume_size")->source());
    // Zero is allowed here. hasFirstVolumeSize tells an explicit 0 apart from an absent key.
    if (GetSize(ctx, table, "first_volume_size", 0, 0xFFFFFFFFu, &setup->firstVolumeSize)) {
        setup->hasFirstVolumeSize = true;
        setup->firstVolumeSizeAt = Location(Find(table, "first_volume_size")->source());
    }

    // download_base must already be read; ReadSetup does that before calling this function. With
    // the order swapped, every project that sets download = true would get this error.
    if (GetBool(ctx, table, "download", &setup->download) && setup->download && setup->downloadBase.empty())
        Error(ctx, Find(table, "download")->source(), "downloaded files need [setup] 'download_base'");
    std::string folder;
    // The folder is only resolved here; nothing checks that it exists.
    if (GetString(ctx, table, "download_folder", &folder)) setup->downloadFolder = Resolve(ctx, folder);

    std::string uninstaller;
    const toml::node* given = Find(table, "uninstaller");
    // A boolean is handled before GetString because false is a valid value here and means "no
    // uninstaller". true is refused, since an uninstaller needs a file.
    if (given && given->is_boolean()) {
        if (given->as_boolean()->get())
            Error(ctx, given->source(), "'uninstaller' is a path, or false for none");
        else
            setup->noUninstaller = true;
    } else if (GetString(ctx, table, "uninstaller", &uninstaller)) {
        const toml::node& at = *Find(table, "uninstaller");
        std::string why;
        // The whole file is read into uninstallerImage. hasUninstaller is set only if the file is
        // readable, non-empty and at most 0x7FFFFFFF bytes.
        if (!ReadWholeFile(Resolve(ctx, uninstaller), &setup->uninstallerImage, &why))
            Error(ctx, at.source(), "uninstaller '" + uninstaller + "' " + why);
        else if (setup->uninstallerImage.empty())
            Error(ctx, at.source(), "uninstaller '" + uninstaller + "' is empty");
        else if (setup->uninstallerImage.size() > 0x7FFFFFFFu)
            Error(ctx, at.source(), "uninstaller '" + uninstaller + "' is larger than 2 GB");
        else
            setup->hasUninstaller = true;
    }
    if (GetText(ctx, table, "uninstaller_destination", &setup->uninstallerDestination)) {
        const toml::node& at = *Find(table, "uninstaller_destination");
        for (char& c : setup->uninstallerDestination)
            if (c == '/') c = '\\';
        // An absolute path gets its own message. Any other path goes to DestinationProblem, where
        // an empty result means the path is acceptable.
        std::string problem =
            IsAbsoluteDestination(setup->uninstallerDestination)
                ? "uninstaller_destination '" + ShowPath(setup->uninstallerDestination, ctx.codePage) +
                      "' is an absolute path; the uninstaller goes below the install folder, so give a "
                      "path relative to it"
                : DestinationProblem("uninstaller_destination", setup->uninstallerDestination, false,
                                     ctx.codePage);
        // noUninstaller was set earlier in this function, so uninstaller = false takes precedence
        // over any problem with the path. The path itself stays stored either way.
        if (setup->noUninstaller)
            Error(ctx, at.source(), "'uninstaller_destination' has no use with uninstaller = false");
        else if (!problem.empty())
            Error(ctx, at.source(), problem);
    }
}

// Rollback, upgrades, privileges and the progress: what the SetupOptions block asks for.
void ReadLifecycle(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    GetBool(ctx, table, "rollback", &setup->rollback);
    GetBool(ctx, table, "auto_language", &setup->autoLanguage);
    // GetBool's result is kept because `upgrade` alone cannot tell an absent key from false.
    setup->hasUpgrade = GetBool(ctx, table, "upgrade", &setup->upgrade);
    std::string text;
    if (GetString(ctx, table, "privileges", &text)) {
        // The location is recorded even for an invalid value. An invalid value leaves perUser at
        // its previous value.
        setup->privilegesAt = Location(Find(table, "privileges")->source());
        if (text == "user" || text == "admin")
            setup->perUser = text == "user";
        else
            Error(ctx, Find(table, "privileges")->source(),
                  "privileges '" + text + "' is neither \"admin\" nor \"user\"");
    }
    if (GetString(ctx, table, "progress", &text)) {
        // An invalid word leaves progressByBytes unchanged.
        if (text == "bytes" || text == "files")
            setup->progressByBytes = text == "bytes";
        else
            Error(ctx, Find(table, "progress")->source(),
                  "progress '" + text + "' is neither \"bytes\" nor \"files\"");
    }
}

// The setup file's version information and icon, and the Uninstall key's values.
void ReadIdentity(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    // The first key present, in this order, sets identityAt, so it points at "version" when that
    // is given. Presence alone counts, not validity.
    for (const char* key : {"version", "publisher", "icon", "product_name", "description", "copyright"})
        if (const toml::node* node = Find(table, key); node && !setup->hasIdentity) {
            setup->hasIdentity = true;
            setup->identityAt = Location(node->source());
        }
    std::string ansi;
    // The length is 1 to 100 characters as counted by size(). The numeric parts are parsed only
    // after ToAnsi succeeds, and any failure of ParseVersionNumbers is reported as a part above
    // 65535.
    if (GetString(ctx, table, "version", &setup->version)) {
        const toml::node& at = *Find(table, "version");
        if (setup->version.empty() || setup->version.size() > 100)
            Error(ctx, at.source(), "'version' must hold 1 to 100 characters");
        else if (ToAnsi(ctx, at, setup->version, &ansi) &&
                 !ParseVersionNumbers(setup->version, setup->versionNumbers))
            Error(ctx, at.source(), "a part of 'version' is larger than 65535");
    }
    // The ANSI text lands in the scratch string `ansi` and is not stored in setup.
    if (GetString(ctx, table, "publisher", &setup->publisher))
        ToAnsi(ctx, *Find(table, "publisher"), setup->publisher, &ansi);
    // Each of these keys, publisher included for a second time, must hold at most 1000 characters
    // and no NUL byte. The text is stored before the check, even when it fails.
    for (auto [key, text] : {std::pair{"publisher", &setup->publisher},
                             {"product_name", &setup->productName},
                             {"description", &setup->description},
                             {"copyright", &setup->copyright}}) {
        if (!GetString(ctx, table, key, text)) continue;
        if (text->size() > 1000 || text->find('\0') != std::string::npos)
            Error(ctx, Find(table, key)->source(),
                  std::string("'") + key + "' must hold at most 1000 characters and no NUL");
    }
    std::string icon;
    if (GetString(ctx, table, "icon", &icon)) {
        const toml::node& at = *Find(table, "icon");
        setup->iconAt = Location(at.source());
        std::vector<uint8_t> bytes;
        std::string why;
        std::vector<std::string> skipped;
        // The short-circuit parses only after a successful read, and `why` comes from whichever
        // step failed. Each skipped image then gets its own warning.
        if (!ReadWholeFile(Resolve(ctx, icon), &bytes, &why) ||
            !ParseIconFile(bytes, &setup->icon, &why, &skipped))
            Error(ctx, at.source(), "icon '" + icon + "' " + why);
        for (const std::string& image : skipped)
            Warning(ctx, at.source(), "icon '" + icon + "': " + image + "; left out");
    }
}
}  // namespace

// The call order matters: ReadLook sets the full-screen flag and the background colour before
// ReadBackground; download_base is read before ReadDataOptions; and ReadLifecycle sets perUser
// before the installed_key root default.
void ReadSetup(Context& ctx, const toml::table& root, Project* project) {
    ProjectSetup& setup = project->setup;
    // The name defaults to the project file's stem, so "demo.toml" gives "demo" and an output of
    // "demo.exe".
    setup.name = PathUtf8(Utf8Path(project->path).stem());
    const toml::table* table = GetTable(ctx, root, "setup");
    // Without a [setup] table, only the name and output are filled in; everything else keeps its
    // default.
    if (!table) {
        setup.output = Resolve(ctx, setup.name + ".exe");
        return;
    }
    // clang-format off
    CheckKeys(ctx, *table,
              {"name", "engine", "output", "compression", "width", "height", "font", "font_size",
               "button_bar_height", "button_bar_line", "visual_styles", "remove_other_languages",
               "installed_key", "required_path", "download_base", "preset", "magic_offset", "full_screen",
               "gradient", "start_maximized", "captioned_background", "background_colour",
               "gradient_end_colour", "page_colour", "page_text_colour", "edit_colour", "banner_colour",
               "banner_text_colour", "side_panel_colour", "button_bar_colour", "page_title_in_caption",
               "side_picture", "banner_picture", "volume_size", "first_volume_size", "download",
               "download_folder", "uninstaller", "uninstaller_destination", "background_picture",
               "background_pictures", "background_placement", "background_title", "background_title_font",
               "background_title_size", "background_title_weight", "background_title_italic",
               "background_title_colour", "background_title_shadow_colour", "background_title_align",
               "version", "publisher", "icon", "product_name", "description", "copyright", "rollback", "auto_language",
               "upgrade", "privileges", "progress", "sign"},
              "[setup]");
    // clang-format on
    GetString(ctx, *table, "name", &setup.name);
    ReadSigning(ctx, *table, &setup.sign);
    std::string engine;
    if (GetString(ctx, *table, "engine", &engine)) {
        setup.engine = Resolve(ctx, engine);
        // An empty reason means the engine path names a regular file.
        std::string why = NotARegularFile(setup.engine);
        if (!why.empty())
            Error(ctx, Find(*table, "engine")->source(), "engine image '" + engine + "' " + why);
    }
    std::string output;
    // The default output uses the name after "name" is read, so name = "tool" gives "tool.exe".
    setup.output = Resolve(ctx, GetString(ctx, *table, "output", &output) ? output : setup.name + ".exe");
    GetCompression(ctx, *table, &setup.compression);

    int64_t value;
    // Each field is assigned only when GetInteger succeeds. A missing or out-of-range value leaves
    // the default in place.
    if (GetInteger(ctx, *table, "width", 100, 4000, &value)) setup.width = int32_t(value);
    if (GetInteger(ctx, *table, "height", 100, 4000, &value)) setup.height = int32_t(value);
    if (GetInteger(ctx, *table, "font_size", 1, 72, &value)) setup.fontSize = int32_t(value);
    if (GetInteger(ctx, *table, "button_bar_height", 0, 1000, &value)) setup.buttonBarHeight = int32_t(value);
    if (GetText(ctx, *table, "font", &setup.fontFace) && setup.fontFace.size() > 31)
        Error(ctx, Find(*table, "font")->source(), "font name is longer than 31 characters");
    bool on;
    // Only this key can clear its frame flag. visual_styles and remove_other_languages can only
    // set theirs.
    if (GetBool(ctx, *table, "button_bar_line", &on))
        setup.frameFlags =
            on ? setup.frameFlags | FrameButtonBarEtchedLine : setup.frameFlags & ~FrameButtonBarEtchedLine;
    if (GetBool(ctx, *table, "visual_styles", &on) && on) setup.frameFlags |= FrameKeepVisualStyles;
    if (GetBool(ctx, *table, "remove_other_languages", &on) && on)
        setup.layoutFlags |= LayoutRemoveOtherLanguages;
    ReadLook(ctx, *table, &setup);
    ReadBackground(ctx, *table, &setup);
    GetText(ctx, *table, "required_path", &setup.requiredPath);
    GetText(ctx, *table, "download_base", &setup.downloadBase);
    ReadDataOptions(ctx, *table, &setup);
    ReadIdentity(ctx, *table, &setup);
    ReadLifecycle(ctx, *table, &setup);

    if (const toml::table* key = GetTable(ctx, *table, "installed_key")) {
        CheckKeys(ctx, *key, {"root", "path"}, "installed_key");
        // Only read, so any root will do; a per-user product marks itself where it writes.
        setup.installedKeyRoot = setup.perUser ? 0x80000001u : 0x80000002u;  // HKCU, HKLM
        // A "root" given in the table overrides the per-user or per-machine default set just
        // above.
        GetName(ctx, *key, "root", kRegistryRootNames, "registry root", true, &setup.installedKeyRoot);
        // This extra error is given only when "path" is absent altogether.
        if (!GetText(ctx, *key, "path", &setup.installedKeyPath))
            if (!Find(*key, "path")) Error(ctx, key->source(), "installed_key needs a 'path'");
    }
    if (const toml::table* preset = GetTable(ctx, *table, "preset")) {
        CheckKeys(ctx, *preset, {"page", "language"}, "preset");
        // hasPreset is set as soon as the table exists, even if it is empty.
        setup.hasPreset = true;
        uint32_t page;
        // GetName can return more than 16 bits, so the value is checked before narrowing. A page
        // of 70000, for example, is refused.
        if (GetName(ctx, *preset, "page", kPresetPageNames, "page", true, &page)) {
            if (page > 0xFFFF)
                Error(ctx, Find(*preset, "page")->source(), "page number out of range");
            else
                setup.preset.presetPage = uint16_t(page);
        }
        // The language index runs from 0 to kMaxLanguages - 1.
        if (GetInteger(ctx, *preset, "language", 0, kMaxLanguages - 1, &value))
            setup.preset.presetLanguage = uint16_t(value);
    }
    // The bounds are inclusive. The key's location is kept alongside the value.
    if (GetInteger(ctx, *table, "magic_offset", kMagicSearchStart, kMagicLastStart, &value)) {
        setup.hasMagicOffset = true;
        setup.magicOffset = uint32_t(value);
        setup.magicOffsetAt = Location(Find(*table, "magic_offset")->source());
    }
}

}  // namespace project_reading

// Reads "floppy" or a decimal number, then optional spaces, then a case-insensitive B, KB, MB or
// GB in binary multiples. A bare number counts bytes, so "640KB" gives 655360.
bool ParseByteSize(const std::string& text, uint64_t* bytes) {
    // The free space of a freshly formatted 3.5-inch 1.44 MB disk.
    if (strcasecmp(text.c_str(), "floppy") == 0) {
        *bytes = 1457664;
        return true;
    }
    size_t at = 0;
    uint64_t whole = 0, fraction = 0, scale = 1;
    size_t digits = 0;
    // No sign and no leading space is allowed. `digits` counts both the whole and the fraction
    // digits, so ".5MB" and "5.MB" pass, while "." and "MB" fail.
    for (; at < text.size() && isdigit(uint8_t(text[at])); ++at, ++digits) {
        whole = whole * 10 + uint64_t(text[at] - '0');
        // A whole part of at most 2^33 keeps whole * factor within 2^63 even for GB.
        if (whole > (1ull << 33)) return false;  // far beyond any size, and no overflow below
    }
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && isdigit(uint8_t(text[at])); ++at, ++digits) {
            // A tenth fraction digit is refused. The fraction therefore stays below 10^9, and
            // fraction * factor stays below 2^60.
            if (scale > 100000000) return false;  // nine decimals are plenty
            fraction = fraction * 10 + uint64_t(text[at] - '0');
            scale *= 10;
        }
    }
    if (digits == 0) return false;
    while (at < text.size() && text[at] == ' ') ++at;
    std::string unit = text.substr(at);
    uint64_t factor;
    if (unit.empty() || strcasecmp(unit.c_str(), "B") == 0)
        factor = 1;
    else if (strcasecmp(unit.c_str(), "KB") == 0)
        factor = 1ull << 10;
    else if (strcasecmp(unit.c_str(), "MB") == 0)
        factor = 1ull << 20;
    else if (strcasecmp(unit.c_str(), "GB") == 0)
        factor = 1ull << 30;
    else
        return false;
    // A fraction without a larger unit is refused, so "1.5", "1.5B" and even "1.0B" all return
    // false.
    if (factor == 1 && scale > 1) return false;  // no parts of a byte
    *bytes = whole * factor + fraction * factor / scale;
    return true;
}
