/*
 * Loads an earlier installation for an upgrade into Earlier. It reads the whole uninstaller file
 * named by the product's Uninstall key, finds where its records start, and parses the uninstall
 * log from there. Any failed step frees the buffer through ForgetEarlierInstallation, so a null
 * Earlier.file always means there is nothing to upgrade.
 */
#include "engine/earlier_install.h"

#include "base/files.h"
#include "container/block_loader.h"
#include "engine/file_table.h"
#include "engine/install_run.h"
#include "model/language_pack.h"

EarlierInstallation Earlier = {};

namespace {

// Larger files are refused before any allocation.
const uint32_t kLargestUninstaller = 0x4000000;  // 64 MB, as the uninstaller reads itself

}  // namespace

void ForgetEarlierInstallation() { BufferFree(&Earlier.file); }

void ReadEarlierInstallation() {
    // Whatever an earlier call read is dropped first, so every return below leaves Earlier either
    // filled or empty.
    ForgetEarlierInstallation();
    const LanguagePack* pack = CurrentPack;
    // The current table's first entry must be the uninstaller itself.
    if (!(Data.setupOptions & SetupUpgrade) || !(pack->PackFlags & RegisterUninstall) ||
        (pack->PackFlags & AppendToExistingLog) || CurrentFiles.count == 0 ||
        !(EntryHeader(CurrentFiles.firstEntry)->kind & FileKindUninstaller) ||
        !RegisteredUninstaller(pack->Title, Earlier.uninstaller))
        return;
    ScopedFile file = {FileOpenRead(Earlier.uninstaller)};
    uint32_t size = FileSize(file.handle);
    if (size > kLargestUninstaller || !BufferAlloc(&Earlier.file, size + 1)) return;
    uint32_t imageEnd = 0;
    if (FileReadExact(file.handle, Earlier.file, size) == FileOk)
        imageEnd = UninstallerRecordsStart(Earlier.file, size);
    // Only a log that its own uninstaller would act on describes an installation.
    if (imageEnd == 0 || imageEnd > size ||
        ReadUninstallLog(Earlier.file + imageEnd, size - imageEnd, &Earlier.log) != LogOk)
        ForgetEarlierInstallation();
}
