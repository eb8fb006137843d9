// The folder page: the install folder, the space it needs and has, and the checks on Next.
#include <windows.h>
#include <shlobj.h>

#include "container/block_loader.h"
#include "engine/file_table.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "model/messages.h"
#include "base/run_state.h"
#include "wizard/markup/render_markup.h"
#include "engine/folder_checks.h"
#include "wizard/pages/pages.h"
#include "wizard/sequencer/page_common.h"
#include "wizard/wizard_state.h"

namespace {

// Control IDs on the folder page's dialog template; the edit, the browse button and the two
// label/amount pairs.
const int kFolderEdit = 1004;
const int kBrowseButton = 1005;
const int kNeededAmount = 1016;
const int kNeededLabel = 1017;
const int kAvailableLabel = 1018;
const int kAvailableAmount = 1019;
const int kAmountSize = 100;
const UINT kBrowseNewDialogStyle = 0x40;  // BIF_NEWDIALOGSTYLE

// Formats text 3/8 with the megabytes into a control (cut to 99 characters).
void ShowAmount(HWND page, int id, uint32_t megabytes) {
    char text[kAmountSize];
    FormatNumberText(text, kAmountSize, GetText(TextsFolder, 8), megabytes);
    RenderMarkup(GetDlgItem(page, id), text);
}

void UpdateSpaceLabels(HWND page) {
    // Stays 1 if GetFreeSpace does not set it, so the cluster rounding below never divides by
    // zero.
    uint32_t clusterKb = 1;
    uint32_t free = GetFreeSpace(Run.currentFolder, &clusterKb);
    // Rounds up to a whole unit for display: 2049 gives 2 + 1 = 3, exactly 2048 gives 2; an
    // unknown amount shows as 0.
    uint32_t available = (free == kFreeSpaceUnknown) ? 0 : free / 1024 + (free % 1024 ? 1 : 0);
    ShowAmount(page, kAvailableAmount, available);

    // Each file is counted as a whole number of clusters, since that is what it occupies on the
    // disk.
    uint64_t cluster = uint64_t(clusterKb) * 1024, needed = 0;
    const uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(const_cast<uint8_t*>(entry)))
        needed += (uint64_t(EntryHeader(entry)->length) + cluster - 1) / cluster * cluster;
    // Bytes to megabytes, rounded up: 1048577 bytes shows as 2.
    ShowAmount(page, kNeededAmount, uint32_t((needed + 1048575) / 1048576));
}

void ShowFolderWithoutBackslash(HWND page) {
    char shown[kPathSize];
    lstrcpynA(shown, Run.currentFolder, kPathSize);
    RemoveBackslash(shown);
    SetDlgItemTextA(page, kFolderEdit, shown);
}

// On opening, the dialog starts at the folder passed in `data` only if SetCurrentDirectoryA
// accepts it, which also changes the process's current directory; otherwise OK starts disabled. On
// each selection change OK is enabled only for items that resolve to a non-empty file-system path.
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
    const char* start = reinterpret_cast<const char*>(data);
    if (message == BFFM_INITIALIZED) {
        bool usable = start[0] && SetCurrentDirectoryA(start);
        if (usable) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start));
        SendMessageA(dialog, BFFM_ENABLEOK, 0, usable);
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH];
        bool real = SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path) && path[0];
        SendMessageA(dialog, BFFM_ENABLEOK, 0, real);
    }
    return 0;
}

// Lets the user pick a folder; true with its path in `buffer` (260 characters).
bool BrowseForFolder(HWND owner, char* buffer) {
    // The shell allocator is needed to free the item list that SHBrowseForFolderA returns.
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return false;
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = buffer;
    info.lpszTitle = GetText(TextsMessages, MsgBrowseTitle);
    info.ulFlags = kBrowseNewDialogStyle;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(buffer);
    // The callback gets its own copy of the starting folder, because the dialog writes the chosen
    // display name into `buffer`.
    char start[kPathSize];
    lstrcpynA(start, buffer, kPathSize);
    info.lParam = reinterpret_cast<LPARAM>(start);
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    bool chosen = false;
    if (item) {
        char path[MAX_PATH];
        // An item with no file-system path leaves `buffer` holding only the display name and
        // returns false.
        if (SHGetPathFromIDListA(item, path)) {
            lstrcpynA(buffer, path, kPathSize);
            chosen = true;
        }
        allocator->Free(item);
    }
    allocator->Release();
    return chosen;
}

// Copies the edit's text into Run.currentFolder, cut to kPathSize characters.
void ReadFolderEdit(HWND page) { GetDlgItemTextA(page, kFolderEdit, Run.currentFolder, kPathSize); }

// Next: every check; returns true to let the wizard move on.
bool CheckOnNext(HWND page) {
    ReadFolderEdit(page);
    // CheckFolder's status: 0 passes, -1 fails without a message here, and any other value fails
    // and is shown as a message number.
    int status = CheckFolder();
    if (status != 0) {
        if (status != -1) ShowMessage(unsigned(status), nullptr, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!CheckRequiredPath()) {
        ShowMessage(MsgRequiredMissing, nullptr, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Set only after the required-path check passes; WM_INITDIALOG clears it on every visit.
    RequiredPathChecked = true;
    // While the space check runs, the first text control shows the checking message and the next
    // two are blanked; afterwards loop n = 1..3 puts texts 3, 4 and 5 back into them.
    RenderMarkup(GetDlgItem(page, IdPageText0 + 1), GetText(TextsMessages, MsgCheckingFolder));
    RenderMarkup(GetDlgItem(page, IdPageText0 + 2), "");
    RenderMarkup(GetDlgItem(page, IdPageText0 + 3), "");
    int problems = CheckSpaceAndUse();
    for (int n = 1; n <= 3; ++n)
        RenderMarkup(GetDlgItem(page, IdPageText0 + n), GetText(TextsFolder, unsigned(2 + n)));
    // Next is allowed only when ReportSpaceAndUse returns 0 for the problems found.
    return ReportSpaceAndUse(problems) == 0;
}

}  // namespace

INT_PTR CALLBACK FolderPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            PageCommonProc(page, message, wParam, lParam);
            ApplyPageTexts(page, ButtonBackEnabled | ButtonNextEnabled | ButtonCancelEnabled);
            ShowFolderWithoutBackslash(page);
            FolderChecksDone = false;
            RequiredPathChecked = false;
            RenderMarkup(GetDlgItem(page, kNeededLabel), GetText(TextsFolder, 6));
            RenderMarkup(GetDlgItem(page, kAvailableLabel), GetText(TextsFolder, 7));
            UpdateSpaceLabels(page);
            SetDlgItemTextA(page, kBrowseButton, "...");
            // Without a current pack, or without FolderEditable in it, the folder is shown
            // read-only and cannot be browsed.
            bool editable = CurrentPack && (CurrentPack->PackFlags & FolderEditable);
            if (!editable) {
                SendDlgItemMessageA(page, kFolderEdit, EM_SETREADONLY, TRUE, 0);
                EnableWindow(GetDlgItem(page, kBrowseButton), FALSE);
            }
            // Focus goes to the edit only when the user can and must type a folder; otherwise to
            // Next.
            HWND focus =
                (!editable || Run.currentFolder[0]) ? Wizard.nextButton : GetDlgItem(page, kFolderEdit);
            if (focus) SetFocus(focus);
            return FALSE;
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            // On a preset page Next passes straight through, with none of the folder checks.
            bool preset = Data.presetPage != kNoPresetPage;
            if (id == IdNext && !preset) {
                // Returning here keeps the Next command from reaching PageCommonProc.
                if (!CheckOnNext(page)) return ClaimCommand(page);
            } else if (id == kFolderEdit) {
                char typed[kPathSize];
                GetDlgItemTextA(page, kFolderEdit, typed, kPathSize);
                // Any notification from the edit lands here; the case-insensitive compare skips
                // the space recount when the text is unchanged or differs only in case.
                if (lstrcmpiA(typed, Run.currentFolder) != 0) {
                    lstrcpynA(Run.currentFolder, typed, kPathSize);
                    UpdateSpaceLabels(page);
                }
            } else if (id == kBrowseButton) {
                // The edit is read first so the browse dialog starts at the folder as currently
                // typed.
                ReadFolderEdit(page);
                char work[kPathSize];
                lstrcpynA(work, Run.currentFolder, kPathSize);
                if (BrowseForFolder(page, work)) {
                    lstrcpynA(Run.currentFolder, work, kPathSize);
                    RemoveBackslash(Run.currentFolder);
                    SetDlgItemTextA(page, kFolderEdit, Run.currentFolder);
                }
            }
            break;
        }
    }
    // Unclaimed commands and every other message, including a Next that passed the checks, go on
    // to PageCommonProc.
    return PageCommonProc(page, message, wParam, lParam);
}
