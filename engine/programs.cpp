#include "engine/programs.h"

#include <string.h>
#include <windows.h>

#include "container/block_loader.h"
#include "base/files.h"
#include "engine/destinations.h"
#include "engine/file_table.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "model/messages.h"
#include "base/run_state.h"

namespace {

uint32_t StageOf(uint32_t flags) { return (flags & FileRunStageMask) >> kRunStageShift; }

// AskBeforeRun: an empty question text runs the entry without asking.
bool UserAgrees(const uint8_t* entry, bool document) {
    unsigned index = document ? MsgAskOpenDocument : MsgAskRunProgram;
    const char* format = GetText(TextsMessages, index);
    if (!format[0]) return true;
    char* question = nullptr;
    if (!BufferAlloc(&question, kStatusTextSize)) return true;
    const char* name = EntryString(entry, FileStringPath);
    name = NamePart(name);
    FormatStringText(question, kStatusTextSize, format, name);
    bool yes = ShowMessage(index, question, MB_YESNO | MB_ICONQUESTION) == IDYES;
    BufferFree(&question);
    return yes;
}

// Opens `path` through the shell by its short name; a document that is not there is skipped.
void OpenTargetDocument(const char* path) {
    HANDLE file = FileOpenRead(path);
    if (file == INVALID_HANDLE_VALUE) return;
    FileClose(&file);
    // The type is that of the file name: a dot in a folder name is no extension.
    const char* extension = strrchr(NamePart(path), '.');
    if (!extension) extension = ".";
    char shortPath[kPathSize];
    DWORD length = GetShortPathNameA(path, shortPath, kPathSize);
    if (length == 0 || length >= DWORD(kPathSize)) return;
    OpenDocument(shortPath, extension);
}

// Starts `path`, the entry's destination (installer packages through the system's package
// installer), from the install folder, with the entry's arguments after macro expansion.
void StartTargetProgram(const uint8_t* entry, const char* path, uint32_t flags) {
    char folder[kPathSize];
    lstrcpynA(folder, Run.currentFolder, kPathSize);
    RemoveBackslash(folder);
    SetCurrentDirectoryA(folder);

    char* arguments = nullptr;
    const char* stored = EntryString(entry, FileStringRunArguments);
    if (stored[0]) {
        uint32_t length = ExpandMacros(nullptr, stored, kMacroScratchSize);
        if (BufferAlloc(&arguments, length + 1)) ExpandMacros(arguments, stored, length + 1);
    }
    const char* given = arguments ? arguments : "";
    bool wait = (flags & FileWaitForExit) != 0;
    int pathLength = lstrlenA(path);
    char* package = nullptr;
    // A quote in the path would end the quoted program name early and let the rest of the path
    // be read as a command of its own.
    if (!strchr(path, '"')) {
        if (pathLength >= 4 && lstrcmpiA(path + pathLength - 4, ".msi") == 0 &&
            BufferAlloc(&package, uint32_t(pathLength + lstrlenA(given) + 8))) {
            // By its full path: a program of that name beside the setup must not be the one started.
            char installer[kPathSize];
            UINT used = GetSystemDirectoryA(installer, kPathSize - 14);
            if (used && used < UINT(kPathSize - 14)) {
                lstrcpyA(installer + used, "\\msiexec.exe");
                wsprintfA(package, given[0] ? "/i \"%s\" %s" : "/i \"%s\"", path, given);
                RunProgram(installer, package, wait);
            }
            BufferFree(&package);
        } else {
            RunProgram(path, given, wait);
        }
    }
    BufferFree(&arguments);
    if ((flags & (FileWaitForExit | FileDeleteAfterRun)) == (FileWaitForExit | FileDeleteAfterRun) &&
        !DeleteFileA(path)) {
        Sleep(2000);  // the program may still be letting go of its own file
        DeleteFileA(path);
    }
}

}  // namespace

void RunStagePrograms(int stage, RunStageMode mode, bool afterRestart) {
    if (Data.presetFlag) return;
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; entry && i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        const FileEntryHeader* h = EntryHeader(entry);
        uint32_t flags = h->flags;
        bool document = (flags & FileOpenAsDocument) != 0;
        if (mode == (document ? StageProgramsOnly : StageDocumentsOnly)) continue;
        if (StageOf(flags) != uint32_t(stage)) continue;
        // The run after a restart reads a fresh table, in which entries for other Windows versions
        // still carry their stage.
        if (!AppliesToThisWindows(h)) continue;
        bool pending = Run.RestartNeeded != RestartNone;
        if (stage <= 2) {
            bool held = (flags & FileRunAfterRestart) != 0;
            if (afterRestart ? !held : held && pending) continue;
        } else if (!afterRestart && pending && !(stage == 4 && document)) {
            continue;
        }
        if ((flags & FileAskBeforeRun) && !UserAgrees(entry, document)) continue;
        ResolveDestination(entry);
        if (document)
            OpenTargetDocument(Run.TargetPath);
        else
            StartTargetProgram(entry, Run.TargetPath, flags);
    }
}

bool AnyProgramAfterRestart() {
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; entry && i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        uint32_t flags = EntryHeader(entry)->flags;
        uint32_t stage = StageOf(flags);
        if (stage >= 3 || (stage != 0 && (flags & FileRunAfterRestart))) return true;
    }
    return false;
}
