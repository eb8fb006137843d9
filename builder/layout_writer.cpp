#include "builder/layout_writer.h"

#include <string.h>

#include "builder/byte_writer.h"

namespace {

const uint16_t kBackButtonId = 1045;
const uint16_t kNextButtonId = 1;
const uint16_t kCancelButtonId = 2;
const uint32_t kPushButtonStyle = 0x50010000;     // WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON
const uint32_t kDefaultButtonStyle = 0x50010001;  // ... | BS_DEFPUSHBUTTON
const int32_t kButtonWidth = 75;
const int32_t kButtonHeight = 23;
const int32_t kButtonMargin = 11;

ControlRecord Button(uint16_t id, uint32_t style, int32_t left, int32_t top) {
    ControlRecord record = {};
    record.kind = ControlPushButton;
    record.id = id;
    record.style = style;
    record.left = left;
    record.top = top;
    record.right = left + kButtonWidth;
    record.bottom = top + kButtonHeight;
    return record;
}

// LOGFONT height of a size in points on a 96 dpi screen, rounded like MulDiv.
int32_t FontHeight(int32_t points) { return -((points * 96 + 36) / 72); }

}  // namespace

std::vector<ControlRecord> DefaultButtonBar(const ProjectSetup& setup) {
    int32_t top = (setup.buttonBarHeight - kButtonHeight) / 2;
    int32_t cancel = setup.width - kButtonMargin - kButtonWidth;
    int32_t next = cancel - kButtonMargin - kButtonWidth;
    int32_t back = next - kButtonWidth;  // Back sits right against Next, as wizards do
    return {Button(kBackButtonId, kPushButtonStyle, back, top),
            Button(kNextButtonId, kDefaultButtonStyle, next, top),
            Button(kCancelButtonId, kPushButtonStyle, cancel, top)};
}

std::vector<uint8_t> WriteSetupLayout(const ProjectSetup& setup) {
    SetupLayoutHeader header = {};
    header.flags = setup.layoutFlags;
    header.backgroundColour = 0;
    header.gradientEndColour = 0;
    header.width = setup.width;
    header.height = setup.height;
    header.frameFlags = setup.frameFlags;
    header.font.height = FontHeight(setup.fontSize);
    header.font.weight = 400;  // FW_NORMAL
    header.font.charSet = 0;   // ANSI_CHARSET
    strncpy(header.font.faceName, setup.fontFace.c_str(), sizeof header.font.faceName - 1);
    header.buttonBarColour = kDefaultColour;
    header.buttonBarHeight = setup.buttonBarHeight;
    header.installedKeyRoot = setup.installedKeyRoot;

    // The data area after the header: controls first, then the strings.
    ByteWriter data;
    uint32_t at = sizeof(SetupLayoutHeader);
    std::vector<ControlRecord> buttons = DefaultButtonBar(setup);
    header.buttonBarControlCount = int32_t(buttons.size());
    header.buttonBarControls = at + data.Size();
    for (const ControlRecord& button : buttons) data.Put(button);

    auto addString = [&](const std::string& text) -> uint32_t {
        if (text.empty()) return 0;
        uint32_t offset = at + data.Size();
        data.String(text);
        return offset;
    };
    if (setup.installedKeyRoot) header.installedKeyPath = addString(setup.installedKeyPath);
    header.requiredPath = addString(setup.requiredPath);
    header.downloadBase = addString(setup.downloadBase);

    ByteWriter block;
    block.Put(header);
    block.Raw(data.bytes.data(), data.bytes.size());
    return block.bytes;
}
