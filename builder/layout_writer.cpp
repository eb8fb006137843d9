/*
 * Builds the wizard's layout block, picture table, screen variant table, background bitmap and
 * title style from project settings. WriteSetupLayout writes a placeholder header, then appends
 * the button bar, each page frame with its controls, and the strings. It records their offsets in
 * the local header and copies that header over the placeholder at the end. Any header field set
 * after that copy would be lost.
 */
#include "builder/layout_writer.h"

#include <string.h>

#include "builder/byte_writer.h"
#include "builder/language_codepages.h"
#include "builder/picture_files.h"

namespace {

// LOGFONT height of a size in points on a 96 dpi screen, rounded like MulDiv.
int32_t FontHeight(int32_t points) { return -((points * 96 + 36) / 72); }

// Pads with zeros to the next multiple of 4: size 10 gets 2, size 12 gets none.
void Align4(ByteWriter* writer) { writer->Zeros((4 - writer->Size() % 4) % 4); }

}  // namespace

uint8_t DialogCharset(const std::vector<ProjectLanguage>& languages) {
    // An empty language list gives 0.
    if (languages.empty()) return 0;
    for (const ProjectLanguage& language : languages)
        if (language.codePage != languages[0].codePage) return kDefaultCharset;
    return CharsetOfCodePage(languages[0].codePage);
}

std::vector<uint8_t> WriteSetupLayout(const Project& project, const SetupPictures& pictures) {
    const ProjectSetup& setup = project.setup;
    SetupLayoutHeader header = {};
    header.flags = setup.layoutFlags;
    header.backgroundColour = setup.look.backgroundColour;
    header.gradientEndColour = setup.look.gradientEndColour;
    header.width = setup.width;
    header.height = setup.height;
    header.frameFlags = setup.frameFlags;
    // A negative LOGFONT height means character height: 9 points gives -((864 + 36) / 72) = -12
    // after integer division.
    header.font.height = FontHeight(setup.fontSize);
    header.font.weight = 400;  // FW_NORMAL
    header.font.charSet = DialogCharset(project.languages);
    // Copies at most size - 1 bytes, so the last byte keeps its zero from the initializer.
    strncpy(header.font.faceName, setup.fontFace.c_str(), sizeof header.font.faceName - 1);
    // An unset colour uses kDefaultColour.
    header.buttonBarColour = setup.look.buttonBarColour.value_or(kDefaultColour);
    header.buttonBarHeight = setup.buttonBarHeight;
    header.installedKeyRoot = setup.installedKeyRoot;

    // The data area after the header: the button bar, the page frames each followed by its
    // banner and page controls, then the strings. Offsets count from the block's start.
    ByteWriter block;
    // A placeholder; the finished header replaces it at 714.
    block.Put(header);
    std::vector<ControlRecord> buttons =
        DefaultButtonBar(setup, DefaultButtonWidth(project.languages, setup.fontSize));
    header.buttonBarControlCount = int32_t(buttons.size());
    // The offset from the block's start, before the buttons are appended.
    header.buttonBarControls = block.Size();
    for (const ControlRecord& button : buttons) block.Put(button);

    // pageFrames is indexed by page type. A frame's control offsets count from the frame itself:
    // banner controls follow it directly (0 when there are none), and page controls follow those.
    // With 2 banner controls, pageControls = sizeof frame + 2 * sizeof(ControlRecord), even when
    // there are no page controls.
    for (PageLook& look : DefaultPageLooks(setup, pictures, int(project.languages.size()))) {
        uint32_t frameAt = block.Size();
        header.pageFrames[look.pageType] = frameAt;
        PageFrameRecord& frame = look.frame;
        frame.bannerControlCount = uint16_t(look.bannerControls.size());
        frame.pageControlCount = uint16_t(look.pageControls.size());
        frame.bannerControls = frame.bannerControlCount ? uint32_t(sizeof frame) : 0;
        frame.pageControls = uint32_t(sizeof frame + look.bannerControls.size() * sizeof(ControlRecord));
        block.Put(frame);
        for (const ControlRecord& control : look.bannerControls) block.Put(control);
        for (const ControlRecord& control : look.pageControls) block.Put(control);
    }

    auto addString = [&](const std::string& text) -> uint32_t {
        // An empty text writes nothing and gives 0. No real string can have offset 0, because the
        // header sits there.
        if (text.empty()) return 0;
        uint32_t offset = block.Size();
        block.String(text);
        return offset;
    };
    // The installed key path is stored only when a root is set.
    if (setup.installedKeyRoot) header.installedKeyPath = addString(setup.installedKeyPath);
    header.requiredPath = addString(setup.requiredPath);
    header.downloadBase = addString(setup.downloadBase);

    memcpy(block.bytes.data(), &header, sizeof header);
    return block.bytes;
}

std::vector<uint8_t> WritePictureTable(const SetupPictures& pictures) {
    // The table always counts 2 slots, side at offset 4 and banner at 8. A missing picture leaves
    // its slot 0.
    if (pictures.side.empty() && pictures.banner.empty()) return {};
    const std::vector<uint8_t>* slots[] = {&pictures.side, &pictures.banner};  // indexes 1 and 2
    ByteWriter table;
    table.U32(2);
    table.Zeros(4 * 2);
    for (int i = 0; i < 2; ++i) {
        if (slots[i]->empty()) continue;
        Align4(&table);  // the engine draws the pixels in place
        // The slot receives the aligned offset of the picture that follows.
        table.PatchU32(4 + 4 * i, table.Size());
        table.Raw(slots[i]->data(), slots[i]->size());
    }
    return table.bytes;
}

std::vector<uint8_t> WriteScreenVariantTable(const ProjectBackground& background) {
    ByteWriter block;
    block.U32(uint32_t(background.variants.size()));
    for (const ProjectBackgroundVariant& variant : background.variants)
        block.Put(ScreenVariant{variant.width, variant.height});
    return block.bytes;
}

std::vector<uint8_t> WriteBackgroundPicture(const ProjectBackgroundVariant& variant) {
    // A BITMAPFILEHEADER before the packed DIB: "BM", the file size, two reserved words and
    // where the pixel bits start.
    DibInfo info;
    ParseDib(variant.dib.data(), variant.dib.size(), &info);
    // The pixels start after the 14-byte file header, the 40-byte BITMAPINFOHEADER and 4 bytes per
    // palette colour: 256 colours give 14 + 40 + 1024 = 1078.
    uint32_t bitsAt = kBitmapFileHeaderSize + 40 + info.colours * 4;
    ByteWriter block;
    block.Raw(reinterpret_cast<const uint8_t*>("BM"), 2);
    block.U32(uint32_t(kBitmapFileHeaderSize + variant.dib.size()));
    block.U32(0);
    block.U32(bitsAt);
    block.Raw(variant.dib.data(), variant.dib.size());
    return block.bytes;
}

std::vector<uint8_t> WriteBackgroundTitleStyle(const ProjectBackground& background) {
    BackgroundTitleStyle style = {};
    style.shadowColour = background.shadowColour;
    style.textColour = background.colour;
    style.rightAlign = background.rightAlign;
    style.font.height = FontHeight(background.fontSize);
    style.font.weight = background.weight;
    style.font.italic = background.italic;
    style.font.quality = 4;  // ANTIALIASED_QUALITY
    // size - 1 keeps the zero-initialized last byte as the terminator.
    strncpy(style.font.faceName, background.font.c_str(), sizeof style.font.faceName - 1);
    std::vector<uint8_t> block(sizeof style);
    memcpy(block.data(), &style, sizeof style);
    return block;
}
