#include "engine/registration.h"

#include <unknwn.h>
#include <windows.h>

#include "container/files.h"
#include "engine/file_table.h"
#include "engine/font_name.h"
#include "engine/placement.h"
#include "engine/programs.h"
#include "format/install_data.h"
#include "startup/run_state.h"
#include "startup/system_libraries.h"

// A component's entry point runs behind an exception frame of its own, so that a fault inside a
// foreign library does not end the setup. GCC has no __try: the frame is linked into the
// thread's chain at fs:[0] by hand, and the handler resumes after the call with the caller's
// frame. CallGuarded saves ebx, esi and edi itself, as the call may have left them changed.
// Windows accepts the handler because the image has no SafeSEH table (no load configuration).
extern "C" {
void CallGuarded(FARPROC function);
extern char GuardResume[];
EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context, void*) {
    const DWORD kUnwinding = 2 | 4;  // EXCEPTION_UNWINDING, EXCEPTION_EXIT_UNWIND
    if (record->ExceptionFlags & kUnwinding) return ExceptionContinueSearch;
    // The frame record lies 20 bytes below CallGuarded's ebp (saved ebx, esi, edi, handler).
    context->Eip = DWORD(GuardResume);
    context->Esp = DWORD(frame);
    context->Ebp = DWORD(frame) + 20;
    return ExceptionContinueExecution;
}
}

asm(R"(
    .text
    .globl _CallGuarded
    .globl _GuardResume
_CallGuarded:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl $_GuardHandler
    pushl %fs:0
    movl %esp, %fs:0
    call *8(%ebp)
_GuardResume:
    leal -20(%ebp), %esp
    popl %fs:0
    addl $4, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace {

// The Fonts key of the NT family has " NT" after "Windows".
const char kFontsKey[] = "Software\\Microsoft\\Windows%s\\CurrentVersion\\Fonts";
const char kTrueType[] = " (TrueType)";

// Starts a Windows tool by its full path in the Windows or the system folder and waits for it.
// A bare name would be looked for beside the setup program first, where anyone may have put a
// program of that name. Nothing is started when neither folder has the tool.
void RunSystemTool(const char* tool, const char* option, const char* file) {
    char program[kPathSize + 16], arguments[kTargetPathSize + 16];
    wsprintfA(arguments, "%s \"%s\"", option, file);
    for (int folder = 0; folder < 2; ++folder) {
        UINT length =
            folder ? GetSystemDirectoryA(program, kPathSize) : GetWindowsDirectoryA(program, kPathSize);
        if (length == 0 || length >= UINT(kPathSize)) continue;
        wsprintfA(program + length, "%s%s.exe", program[length - 1] == '\\' ? "" : "\\", tool);
        if (GetFileAttributesA(program) != INVALID_FILE_ATTRIBUTES) {
            RunProgram(program, arguments, true);
            return;
        }
    }
}

// Registers the type library in `file` under the name TargetPath, where it lives once placed
// (the file may still wait for the restart under its temporary name). True on success.
bool RegisterTypeLibrary(const char* file) {
    WCHAR source[kPathSize], target[kTargetPathSize];
    ITypeLib* library = nullptr;
    bool done = false;
    // REGKIND_NONE: the library is registered below under the path where it will live.
    if (LoadSystemFunctions(LibOleAut) && MultiByteToWideChar(CP_ACP, 0, file, -1, source, kPathSize) &&
        MultiByteToWideChar(CP_ACP, 0, Run.TargetPath, -1, target, kTargetPathSize) &&
        SUCCEEDED(System.loadTypeLibEx(source, REGKIND_NONE, &library))) {
        done = SUCCEEDED(System.registerTypeLib(library, target, nullptr));
        library->Release();
    }
    return done;
}

// Leaves `command` "TargetPath" in a RunOnce value for the next start of Windows. False when no
// RunOnce key can be had or the value cannot be written; true also when all names are taken.
bool RegisterAtRestart(const uint8_t* entry, const char* command, bool entryPoints) {
    HKEY key = OpenRunOnceKey();
    if (!key) return false;
    bool result = true;
    char name[16], value[kTargetPathSize + 32];
    if (NextRunOnceName(key, name)) {
        wsprintfA(value, "%s \"%s\"", command, Run.TargetPath);
        result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                lstrlenA(value) + 1) == ERROR_SUCCESS;
        // The old library still at TargetPath goes now; the new one is registered at the restart.
        if (result && entryPoints) CallRegistrationEntry(entry, false);
    }
    RegCloseKey(key);
    return result;
}

// Only a full path reaches the loader: a bare name would go through the DLL search.
HMODULE LoadComponent(const char* path) {
    bool full = (path[0] && path[1] == ':' && path[2] == '\\') || (path[0] == '\\' && path[1] == '\\');
    // The library's own folder comes first for the libraries it imports in turn.
    return full ? LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr;
}

void ChangeFont(const char* path, bool install) {
    char name[kFontNameSize + sizeof kTrueType];
    ReadFontFullName(path, name);
    if (install)
        AddFontResourceA(path);
    else
        RemoveFontResourceA(path);
    char keyName[sizeof kFontsKey + 3];
    wsprintfA(keyName, kFontsKey, Run.isNT ? " NT" : "");
    HKEY key;
    if (name[0] && RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        lstrcatA(name, kTrueType);
        if (install) {
            const char* file = path;
            for (const char* p = path; *p; ++p)
                if (*p == '\\') file = p + 1;
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(file), lstrlenA(file) + 1);
        } else {
            RegDeleteValueA(key, name);
        }
        RegCloseKey(key);
    }
    SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

// The deferred temporary file of `entry`, found by its position in the current table.
const char* PendingPathOfEntry(const uint8_t* entry) {
    uint8_t* e = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, e = NextEntry(e))
        if (e == entry) return PendingPathOf(i);
    return nullptr;
}

}  // namespace

bool RegisterComponent(const uint8_t* entry) {
    const FileEntryHeader* h = EntryHeader(entry);
    bool atRestart = h->kind == PlacementRestartPending;
    // A file that waits for the restart is read from its temporary name.
    const char* file = Run.TargetPath;
    const char* pending = PendingPathOfEntry(entry);
    if (atRestart && pending && pending[0])
        file = pending;
    else if (atRestart && Run.TempPath[0])
        file = Run.TempPath;

    if (h->options & OptionRegisterByImport) {
        RunSystemTool("regedit", "-s", file);
        return true;
    }
    const char* command = "regsvr32 /s";
    if (h->options & OptionRegisterTypeLibrary) {
        if (RegisterTypeLibrary(file)) return true;
        if (!atRestart) {
            RunSystemTool("regtlib", "-q", Run.TargetPath);
            return true;
        }
        command = "regtlib -q";
    }
    if (atRestart) return RegisterAtRestart(entry, command, !(h->options & OptionRegisterTypeLibrary));
    // Unchanged comes here only when registration of unchanged components was asked for (/F).
    if (h->kind == PlacementReplaced || h->kind == PlacementCreated || h->kind == PlacementUnchanged)
        CallRegistrationEntry(entry, true);
    return true;
}

void CallRegistrationEntry(const uint8_t* entry, bool registering) {
    (void)entry;
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadComponent(Run.TargetPath);
    if (library) {
        FARPROC function = GetProcAddress(library, registering ? "DllRegisterServer" : "DllUnregisterServer");
        if (function) CallGuarded(function);
        FreeLibrary(library);
    }
    SetErrorMode(oldMode);
}

void InstallFont(const char* path) { ChangeFont(path, true); }

void UninstallFont(const char* path) { ChangeFont(path, false); }

void ReadFontFullName(const char* path, char* name) {
    name[0] = 0;
    HANDLE file = FileOpenRead(path);
    if (file == INVALID_HANDLE_VALUE) return;
    uint8_t head[kFontHeadSize];
    uint8_t* table = nullptr;
    uint32_t size = FileSize(file), headSize = size < kFontHeadSize ? size : kFontHeadSize;
    uint32_t offset, length;
    if (FileReadExact(file, head, headSize) == FileOk &&
        FindFontNameTable(head, headSize, &offset, &length) && offset < size) {
        if (length > size - offset) length = size - offset;
        if (length > kFontNameTableLimit) length = kFontNameTableLimit;
        if (BufferAlloc(&table, length) && FileSeek(file, offset, FILE_BEGIN) &&
            FileReadExact(file, table, length) == FileOk)
            FullNameFromNameTable(table, length, name);
    }
    BufferFree(&table);
    FileClose(&file);
}
