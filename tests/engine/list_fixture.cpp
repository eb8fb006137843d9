/*
 * Builds a one-language install image on disk and opens it, and encodes file tables for such
 * images. LoadOneLanguage resets the language state, writes a language pack, then a file table (an
 * empty one unless the caller gives its own), then the caller's blocks in order. It saves the
 * result as a scratch setup file and hands that path to OpenInstallData, whose result it returns.
 */
#include "tests/engine/list_fixture.h"

#include <string.h>

#include "container/block_loader.h"
#include "startup/install_data_start.h"
#include "base/run_state.h"
#include "tests/engine/container_writer.h"
#include "tests/host/pack_fixture.h"

int LoadOneLanguage(const std::vector<std::pair<uint16_t, Bytes>>& blocks) {
    // Closing first lets each call open fresh data even when a previous test left install data
    // open.
    CloseInstallData();
    ::Run.currentLanguage = -1;
    ::Run.restartLanguage = 0;
    PackFixture pack;
    pack.header.languageName = pack.AddString("English");
    pack.Texts(TextsMessages, {"English"});  // text 7/31 stays empty: no message box on a refusal
    ContainerWriter w;
    w.Block(BlockLanguagePack, pack.Build());
    // Every language has its file table: an empty one unless the test gives one.
    bool hasTable = false;
    for (const auto& block : blocks) hasTable = hasTable || block.first == BlockFileTable;
    if (!hasTable) w.Block(BlockFileTable, FileTableOf({}));
    for (const auto& block : blocks) w.Block(block.first, block.second);
    w.Area(1);
    std::string path = ScratchPath("lists-setup.exe");
    // A failed write returns -1 before the source path is changed.
    if (!WriteBytes(path, w.bytes)) return -1;
    lstrcpynA(::Run.sourcePath, path.c_str(), kPathSize);
    return OpenInstallData();
}

Bytes FileTableOf(const std::vector<std::string>& paths, uint32_t folderKind) {
    Bytes table;
    AppendU32(&table, uint32_t(paths.size()));
    for (const std::string& path : paths) {
        FileEntryHeader h;
        memset(&h, 0, sizeof h);
        h.folderKind = folderKind;
        h.flags = FileOsMaskBits;
        // The record covers the header, the path and kFileStringsAlwaysStored more bytes (the
        // path's NUL plus one empty byte per further string); for "target.txt" that is sizeof h +
        // 10 + kFileStringsAlwaysStored.
        h.recordSize = uint32_t(sizeof h + path.size() + 1 + kFileStringsAlwaysStored - 1);
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&h);
        table.insert(table.end(), raw, raw + sizeof h);
        table.insert(table.end(), path.begin(), path.end());
        table.resize(table.size() + kFileStringsAlwaysStored, 0);  // its NUL and strings 1 .. 8
    }
    return table;
}
