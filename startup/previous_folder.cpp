#include "startup/previous_folder.h"

#include "base/files.h"
#include "base/run_state.h"
#include "model/macros.h"
#include "model/messages.h"

namespace {

// Queries a string value into TempPath; false (and TempPath empty) when it is missing or does
// not fit into 260 characters.
bool QueryFolderValue(HKEY root, const char* keyPath, const char* valueName) {
    Run.TempPath[0] = 0;
    HKEY key;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = kPathSize;
    DWORD type = 0;
    LONG status =
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(Run.TempPath), &size);
    RegCloseKey(key);
    // A value stored without its terminator that fills the whole buffer does not fit either.
    bool found = status == ERROR_SUCCESS && !(size == DWORD(kPathSize) && Run.TempPath[kPathSize - 1] != 0);
    if (!found) {
        Run.TempPath[0] = 0;
        return false;
    }
    if (size < DWORD(kPathSize)) Run.TempPath[size] = 0;
    return true;
}

// The folder remembered in the registry. With root index 4 the value name holds
// "hklmName\hkcuName".
bool LookUpRegistry(const LanguagePack* pack) {
    char valueName[kPathSize];
    lstrcpynA(valueName, pack->FolderRegValue ? pack->FolderRegValue : "", kPathSize);
    const char* userName = valueName;
    if (pack->FolderRegRoot == RootLocalMachineThenUser) {
        for (char* p = valueName; *p; p = CharNextA(p)) {
            if (*p == '\\') {
                *p = 0;  // the name for HKEY_LOCAL_MACHINE ends here
                userName = p + 1;
                break;
            }
        }
    }
    if (QueryFolderValue(RootKeyFromIndex(pack->FolderRegRoot), pack->FolderRegKey, valueName)) return true;
    if (pack->FolderRegRoot == RootLocalMachineThenUser)
        return QueryFolderValue(HKEY_CURRENT_USER, pack->FolderRegKey, userName);
    return false;
}

int FindLastBackslash(const char* text) {
    const char* last = LastBackslash(text);
    return last ? int(last - text) : -1;
}

// Strips quotes and tests the text as a directory; a file name as the last component is
// removed. Leaves the result (possibly empty) in TempPath.
void ReduceToDirectory() {
    char* text = Run.TempPath;
    if (text[0] == '"') {
        for (int i = 1; text[i]; ++i) {
            if (text[i] == '"') {
                text[i] = 0;
                MoveMemory(text, text + 1, i);  // the text between the quotes and its end
                break;
            }
        }
    }
    if (SetCurrentDirectoryA(text)) return;
    int slash = FindLastBackslash(text);
    bool fileName = false;
    for (int i = slash + 1; slash >= 0 && text[i]; ++i)
        if (text[i] == '.') fileName = true;
    if (slash >= 0 && fileName) {
        text[slash] = 0;
        if (SetCurrentDirectoryA(text)) return;
    }
    text[0] = 0;
}

}  // namespace

void FixUpLongPathName(char* path) {
    char result[kPathSize];
    int at = 0;
    const char* rest;
    if (path[0] && path[1] == ':' && path[2] == '\\') {
        lstrcpynA(result, path, 4);  // "X:\"
        at = 3;
        rest = path + 3;
    } else if (path[0] == '\\' && path[1] == '\\') {
        // \\server\share\ is kept as it stands
        int slashes = 0, i = 0;
        for (; path[i] && slashes < 4; i = NextIndex(path, i))
            if (path[i] == '\\') ++slashes;
        if (slashes < 4) return;
        lstrcpynA(result, path, i + 1);
        at = i;
        rest = path + i;
    } else {
        return;  // relative paths are left alone
    }

    while (*rest) {
        const char* end = rest;
        while (*end && *end != '\\') end = CharNextA(end);
        int length = int(end - rest);
        if (length > 0) {
            for (const char* c = rest; c < end; ++c)
                if (*c == '*' || *c == '?') return;
            if (at + length >= kPathSize) return;
            lstrcpynA(result + at, rest, length + 1);
            WIN32_FIND_DATAA found;
            HANDLE search = FindFirstFileA(result, &found);
            if (search == INVALID_HANDLE_VALUE) return;
            FindClose(search);
            int nameLength = lstrlenA(found.cFileName);
            if (at + nameLength + 1 >= kPathSize) return;
            lstrcpyA(result + at, found.cFileName);
            at += nameLength;
            if (*end && end[1]) result[at++] = '\\';
            result[at] = 0;
        }
        rest = *end ? end + 1 : end;
    }
    if (at > 3 && EndsWithBackslash(result)) result[at - 1] = 0;
    lstrcpynA(path, result, kPathSize);
}

void LookUpPreviousFolder(const LanguagePack* pack) {
    Run.TempPath[0] = 0;
    bool parent = false;
    if (pack->DefaultFolder) {
        if (lstrcmpiA(pack->DefaultFolder, "#parent#") == 0)
            parent = true;
        else
            lstrcpynA(Run.currentFolder, pack->DefaultFolder, kPathSize);
    }

    bool found = pack->FolderRegKey && LookUpRegistry(pack);
    if (!found && pack->FolderIniFile && pack->FolderIniSection && pack->FolderIniKey) {
        GetPrivateProfileStringA(pack->FolderIniSection, pack->FolderIniKey, Run.currentFolder, Run.TempPath,
                                 kPathSize, pack->FolderIniFile);
    }

    if (Run.TempPath[0]) {
        ReduceToDirectory();
        if (Run.TempPath[0]) {
            if (parent) {
                int slash = FindLastBackslash(Run.TempPath);
                if (slash >= 0) Run.TempPath[slash] = 0;
            }
            lstrcpynA(Run.currentFolder, Run.TempPath, kPathSize);
            FixUpLongPathName(Run.currentFolder);
        }
    }
    ExpandMacros(Run.currentFolder, Run.currentFolder, kPathSize);
}
