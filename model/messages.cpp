#include "model/messages.h"

#include "format/install_data.h"
#include "model/language_pack.h"
#include "startup/run_state.h"
#include "wizard/wizard_state.h"

int ShowMessage(const char* text, UINT style) {
    HWND owner = Wizard.setupWindow ? Wizard.setupWindow : Wizard.backgroundWindow;
    return MessageBoxA(owner, text, GetText(TextsMessages, MsgSetupTitle), style);
}

int AskThenInform(unsigned askIndex, unsigned infoIndex) {
    const char* question = GetText(TextsMessages, askIndex);
    if (question[0] && ShowMessage(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    if (infoIndex != 0) {
        const char* info = GetText(TextsMessages, infoIndex);
        if (info[0]) ShowMessage(info, MB_OK | MB_ICONINFORMATION);
    }
    return 1;
}

void SetErrorDetail(const char* path) {
    if (Run.ErrorDetail) lstrcpynA(Run.ErrorDetail, path ? path : "", kPathSize);
}

void FormatStatusText(char* destination, unsigned code) {
    const char* text = GetText(TextsMessages, code);
    const char* place = nullptr;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            place = p;
            break;
        }
    }
    if (!place) {
        lstrcpynA(destination, text, kStatusTextSize);
        return;
    }
    // Formatted like wsprintf with one string argument, but only the first "%s" takes it and
    // "%%" becomes "%"; any other sequence is copied as it stands, so a stray "%d" in a
    // translated text can never read an argument that is not there.
    const char* detail = Run.ErrorDetail ? Run.ErrorDetail : "";
    int at = 0;
    for (const char* p = text; *p && at < kStatusTextSize - 1;) {
        if (p == place) {
            for (const char* d = detail; *d && at < kStatusTextSize - 1; ++d) destination[at++] = *d;
            p += 2;
        } else if (p[0] == '%' && p[1] == '%') {
            destination[at++] = '%';
            p += 2;
        } else {
            destination[at++] = *p++;
        }
    }
    destination[at] = 0;
}

HKEY RootKeyFromIndex(uint32_t index) {
    switch (index) {
    case RootClassesRoot: return HKEY_CLASSES_ROOT;
    case RootLocalMachine:
    case RootLocalMachineThenUser: return HKEY_LOCAL_MACHINE;
    case RootUsers: return HKEY_USERS;
    default: return HKEY_CURRENT_USER;
    }
}

void FormatNumberText(char* destination, int size, const char* format, uint32_t number) {
    int at = 0;
    bool used = false;
    for (const char* p = format; *p && at < size - 1;) {
        if (p[0] == '%' && p[1] == '%') {
            destination[at++] = '%';
            p += 2;
            continue;
        }
        if (p[0] == '%' && !used) {
            const char* q = p + 1;
            if (*q == 'l') ++q;
            if (*q == 'd' || *q == 'i' || *q == 'u') {
                char digits[16];
                wsprintfA(digits, *q == 'u' ? "%u" : "%d", number);
                for (const char* d = digits; *d && at < size - 1; ++d) destination[at++] = *d;
                used = true;
                p = q + 1;
                continue;
            }
        }
        destination[at++] = *p++;
    }
    destination[at] = 0;
}
