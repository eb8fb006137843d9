#include "engine/run_journal.h"

#include "base/files.h"
#include "base/restart_schedule.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "base/system_libraries.h"
#include "engine/install_run.h"
#include "engine/placement.h"
#include "engine/registration.h"
#include "model/macros.h"
#include "model/messages.h"

RunJournal Journal = {nullptr, false, 0};

struct JournalRecord {
    JournalRecord* older;
    JournalKind kind;
    DWORD attributes;  // of a replaced file
    char* other;       // the second path, after the first in the same block; null without one
    char path[1];
};

namespace {

// Deletes a file whatever its attributes; one that cannot be deleted now goes at the restart.
void DeleteNowOrAtRestart(const char* path) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileA(path) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        ScheduleAtRestart(nullptr, path);
}

void Undo(const JournalRecord* r) {
    JournalKind kind = r->kind;
    const char* path = r->path;
    if (kind == JournalFolderMade) {
        RemoveFolder(path);  // fails, as it should, while anything is left inside
    } else if (kind == JournalFileMade || kind == JournalRestartRename) {
        DeleteNowOrAtRestart(kind == JournalFileMade ? path : r->other);
    } else if (kind == JournalFileReplaced) {
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        if (ReplaceTarget(r->other, path))
            SetFileAttributesA(path, r->attributes);
        else
            ScheduleAtRestart(path, r->other);
    } else if (kind == JournalSharedCount) {
        CountSharedUse(path, true);
    } else if (kind == JournalFontAdded) {
        // The font's name is read while its file is still there; another file's value comes back.
        char name[kFontValueNameSize];
        HKEY key = OpenFontValue(path, name, KEY_SET_VALUE);
        UninstallFont(path);
        if (key) {
            if (r->other)
                RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(r->other),
                               lstrlenA(r->other) + 1);
            RegCloseKey(key);
        }
    } else if (kind == JournalFontRemoved) {
        InstallFont(path);
    } else {
        CallRegistrationEntry(path, kind == JournalUnregistered);
    }
}

void Close(RunJournal* journal) {
    journal->open = false;
    while (JournalRecord* record = journal->newest) {
        journal->newest = record->older;
        BufferFree(&record);
    }
}

}  // namespace

bool JournalAdd(RunJournal* journal, JournalKind kind, const char* path, const char* other) {
    if (!journal->open) return true;
    int length = lstrlenA(path) + 1;
    JournalRecord* record = nullptr;
    if (!BufferAllocZeroed(&record, sizeof(JournalRecord) + length + (other ? lstrlenA(other) + 1 : 0))) {
        Fail(MsgNoMemory);
        return false;
    }
    record->kind = kind;
    lstrcpyA(record->path, path);
    if (other) record->other = lstrcpyA(record->path + length, other);
    record->older = journal->newest;
    journal->newest = record;
    return true;
}

bool KeepBackup(RunJournal* journal, const char* target, DWORD attributes) {
    // A target in use is not replaced now but at the restart, and a hard link of it could not be
    // deleted while it is open.
    if (!journal->open || IsFileLocked(target)) return true;
    // A backup looks like the run's other temporary files, so that one a killed run left behind
    // is known for what it is; ".$$R" marks it, and the letters from "A" are the fallback when a
    // folder holds many files of the same stem. A hard link costs no space and no time; file
    // systems without them (FAT, Windows 9x, NT 4) get a copy.
    char backup[kPathSize];
    if ((!MakeTemporaryName(target, ".$$R", backup) && !MakeTemporaryName(target, ".$$A", backup)) ||
        (!(System.createHardLink && System.createHardLink(backup, target, nullptr)) &&
         !CopyFileA(target, backup, TRUE))) {
        Fail(kRunErrorSystem, target);
        return false;
    }
    if (!JournalAdd(journal, JournalFileReplaced, target, backup)) {
        DeleteFileA(backup);
        return false;
    }
    journal->newest->attributes = attributes;
    return true;
}

void ForgetBackup(RunJournal* journal, const char* target) {
    JournalRecord* record = journal->newest;  // none in a journal that is not open
    if (!record || record->kind != JournalFileReplaced || lstrcmpiA(record->path, target)) return;
    // A hard link of a file in use cannot be deleted while the file is open.
    DeleteNowOrAtRestart(record->other);
    journal->newest = record->older;
    BufferFree(&record);
}

void InstallJournaledFont(RunJournal* journal, const char* path) {
    char name[kFontValueNameSize], before[kPathSize];
    DWORD size = sizeof before - 1;
    before[0] = 0;
    if (HKEY key = OpenFontValue(path, name, KEY_QUERY_VALUE)) {
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(before), &size);
        RegCloseKey(key);
    }
    JournalAdd(journal, JournalFontAdded, path, before[0] ? before : nullptr);
    InstallFont(path);
}

int ScheduleReplacement(RunJournal* journal, const char* target, const char* file) {
    if (!journal->open) return ScheduleAtRestart(target, file);
    return JournalAdd(journal, JournalRestartRename, target, file) ? 1 : 0;
}

bool CommitJournal(RunJournal* journal) {
    if (!journal->open) return true;
    // Renames of different files at the restart do not depend on their order.
    for (const JournalRecord* r = journal->newest; r; r = r->older) {
        if (r->kind == JournalRestartRename && !ScheduleAtRestart(r->path, r->other)) {
            Fail(MsgAccessDenied, r->path);
            return false;
        }
    }
    for (const JournalRecord* r = journal->newest; r; r = r->older)
        if (r->kind == JournalFileReplaced) DeleteNowOrAtRestart(r->other);
    Close(journal);
    return true;
}

bool UndoJournal(RunJournal* journal) {
    if (!journal->open) return false;
    journal->open = false;
    // Creating a folder entered it, and the current folder cannot be removed: the drive's root
    // is never one the run made.
    SetCurrentDirectoryA("\\");
    while (JournalRecord* record = journal->newest) {
        Undo(record);
        journal->newest = record->older;
        BufferFree(&record);
        ++journal->undone;
    }
    return true;
}
