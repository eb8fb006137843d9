// SetupLayouts: the loader's check decides whether a layout is accepted; its strings, the button
// bar's controls and every page frame's page and banner controls must then be readable in place,
// and every control's box computable, the way the wizard creates them.
#include <string.h>

#include "format/install_data_checks.h"
#include "fuzz/fuzz_input.h"

namespace {

volatile uint32_t sink;

void WalkControls(const SetupLayoutHeader& layout, const uint8_t* records, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const ControlRecord& record = reinterpret_cast<const ControlRecord*>(records)[i];
        ControlBox box = LayoutControlBox(layout, record);
        sink = uint32_t(box.x) + uint32_t(box.y ^ box.width ^ box.height) + record.kind + record.style;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block = AsLoadedBlock(data, size);
    const PageFrameRecord* frames[kPageFrameSlots] = {};
    if (!CheckSetupLayout(block.data(), uint32_t(size), frames)) return 0;
    const SetupLayoutHeader& layout = *reinterpret_cast<const SetupLayoutHeader*>(block.data());
    const uint32_t strings[] = {layout.installedKeyPath, layout.requiredPath, layout.downloadBase};
    for (uint32_t offset : strings)
        if (offset) sink = uint32_t(strlen(reinterpret_cast<const char*>(block.data() + offset)));
    WalkControls(layout, block.data() + layout.buttonBarControls, uint32_t(layout.buttonBarControlCount));
    for (int n = 0; n < kPageFrameSlots; ++n) {
        const PageFrameRecord* frame = frames[n];
        if (!frame) continue;
        const uint8_t* base = reinterpret_cast<const uint8_t*>(frame);
        sink = uint32_t(frame->sidePanelWidth) + uint32_t(frame->bannerHeight) + frame->sidePanelPicture;
        WalkControls(layout, base + frame->pageControls, frame->pageControlCount);
        WalkControls(layout, base + frame->bannerControls, frame->bannerControlCount);
    }
    return 0;
}
