/*
 * Shows the setup's messages and formats message texts that take one argument. ShowMessage answers
 * without a box in quiet runs and logs each message with its answer. MessageOwner is a replaceable
 * hook that starts out returning no window. FormatStringText and FormatNumberText substitute only
 * the first %s or number conversion, turn %% into %, and cut the result to the destination size.
 */
#include "model/messages.h"

#include "format/install_data.h"
#include "model/language_pack.h"
#include "base/run_failure.h"
#include "base/run_log.h"
#include "base/run_state.h"

namespace {

HWND NoOwner() { return nullptr; }

}  // namespace

// Supplies the owner window of each message box; it can be pointed at another function that
// returns one.
HWND (*MessageOwner)() = NoOwner;

int ShowMessage(unsigned index, const char* text, UINT style) {
    if (!text) text = GetText(TextsMessages, index);
    int answer;
    // In a quiet run the create-folder and cancel questions are answered Yes. Any other box gets
    // OK when it offers only OK, Cancel when it offers OK and Cancel, and No otherwise.
    if (!Run.Quiet)
        answer = MessageBoxA(MessageOwner(), text, GetText(TextsMessages, MsgSetupTitle), style);
    else if (index == MsgCreateFolder || index == MsgCancelInstall)
        answer = IDYES;
    else
        answer = (style & MB_TYPEMASK) == MB_OK         ? IDOK
                 : (style & MB_TYPEMASK) == MB_OKCANCEL ? IDCANCEL
                                                        : IDNO;
    // Indexed by the box's return code, IDOK being 1 through IDNO at 7; a code outside 0 to 7 logs
    // as an empty name.
    static const char kAnswers[][7] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    LogLine("message %u: %s [%s]", index, text, kAnswers[unsigned(answer) < 8 ? answer : 0]);
    return answer;
}

bool AskThenInform(unsigned askIndex, unsigned infoIndex) {
    const char* question = GetText(TextsMessages, askIndex);
    // An empty question is not asked and counts as Yes; an informational index of 0 or an empty
    // text shows nothing.
    if (question[0] && ShowMessage(askIndex, question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    if (infoIndex != 0 && GetText(TextsMessages, infoIndex)[0])
        ShowMessage(infoIndex, nullptr, MB_OK | MB_ICONINFORMATION);
    return true;
}

void FormatStringText(char* destination, int size, const char* format, const char* argument) {
    int at = 0;
    bool used = false;
    for (const char* p = format; *p && at < size - 1;) {
        // Only the first %s takes the argument; a later one is copied as text. Writing stops at
        // size - 1 characters, leaving room for the NUL.
        if (!used && p[0] == '%' && p[1] == 's') {
            for (const char* a = argument; *a && at < size - 1; ++a) destination[at++] = *a;
            used = true;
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

void FormatStatusText(char* destination, unsigned code) {
    const char* text = GetText(TextsMessages, code);
    bool hasArgument = false;
    // A text without %s is copied as it stands, so a single % or a %% in it stays unchanged.
    for (const char* p = text; *p && !hasArgument; ++p) hasArgument = (p[0] == '%' && p[1] == 's');
    if (!hasArgument) {
        lstrcpynA(destination, text, kStatusTextSize);  // copied byte for byte
        return;
    }
    // A missing error detail is replaced by an empty argument, so the %s vanishes.
    FormatStringText(destination, kStatusTextSize, text, Failure.ErrorDetail ? Failure.ErrorDetail : "");
}

HKEY RootKeyFromIndex(uint32_t index) {
    switch (index) {
        case RootClassesRoot:
            return HKEY_CLASSES_ROOT;
        case RootLocalMachine:
        // The local-machine-then-user root maps to the local machine here; any index not listed
        // maps to the current user.
        case RootLocalMachineThenUser:
            return HKEY_LOCAL_MACHINE;
        case RootUsers:
            return HKEY_USERS;
        default:
            return HKEY_CURRENT_USER;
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
            // Accepts %d, %i and %u, each also with l. %u prints the number unsigned and the
            // others print it signed, so 4294967295 under %d shows -1.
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
        // Any other % sequence, and every number conversion after the first, is copied character
        // by character.
        destination[at++] = *p++;
    }
    destination[at] = 0;
}
