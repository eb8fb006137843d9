// Uninstall logs: the uninstaller checks the records after its image before it removes
// anything; every group, file, shortcut and removal record of an accepted log (and the file
// states an upgrade reads) must then be readable without leaving the bytes, and every text must
// stay inside them.
#include <string.h>

#include "format/uninstall_log.h"
#include "fuzz/fuzz_input.h"

namespace {

void Touch(const uint8_t* start, uint32_t size, const LogText& t) {
    if (t.length && (reinterpret_cast<const uint8_t*>(t.text) < start ||
                     reinterpret_cast<const uint8_t*>(t.text) + t.length > start + size))
        __builtin_trap();
    volatile char sink = 0;
    for (uint16_t i = 0; i < t.length; ++i) sink = sink + t.text[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exactly `size` bytes: reads past them are caught
    const uint8_t* start = bytes.data();
    uint32_t n = uint32_t(size);
    uint32_t imageEnd = PeImageEnd(start, n);
    // Only sections that claim more than the bytes hold put the start past them (the callers call
    // that damaged); a signature's end never does.
    uint32_t records = UninstallerRecordsStart(start, n);
    if (records > n && records != imageEnd) __builtin_trap();
    UninstallLogView view;
    LogStatus status = ReadUninstallLog(start, n, &view);
    LogText text;
    for (int i = 0; i < kUninstallerTextCount; ++i)
        if (UninstallerTextAt(&view, i, &text)) Touch(start, n, text);
    (void)InstallFolderDepth(&view);
    if (status != LogOk) return 0;
    uint32_t at = view.firstGroup;
    for (uint32_t g = 0; g < view.groupCount; ++g) {
        LogGroup group;
        ReadLogGroup(&view, at, &group, &at);
        uint32_t record = group.files;
        for (uint32_t i = 0; i < group.fileCount; ++i) {
            LogText folder, name;
            uint8_t attributes;
            ReadFileRecord(&view, &record, &folder, &name, &attributes);
            Touch(start, n, folder);
            Touch(start, n, name);
        }
        // The file states, one per file record, lie inside the bytes.
        if (group.states && group.states + uint64_t(group.fileCount) * sizeof(LoggedFileState) > n)
            __builtin_trap();
        record = group.shortcuts;
        for (uint32_t i = 0; i < group.shortcutCount; ++i) {
            uint8_t depth;
            LogText folder, actual, name;
            ReadShortcutRecord(&view, &record, &depth, &folder, &actual, &name);
            Touch(start, n, folder);
            Touch(start, n, actual);
            Touch(start, n, name);
        }
        for (record = group.records; record < group.recordsEnd;) {
            uint16_t id;
            uint32_t payload, length;
            ReadLogRecord(&view, &record, &id, &payload, &length);
            if (payload + length > n) __builtin_trap();
            if (!IsRemovalRecord(id)) continue;
            uint32_t root;
            LogText texts[3] = {};
            ReadRemovalRecord(&view, payload, id, &root, texts);
            for (const LogText& t : texts) Touch(start, n, t);
        }
    }
    return 0;
}
