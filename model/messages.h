// Message boxes and status texts. Every message box is owned by the setup window (else the
// background window) and captioned with text 0 of section 7.
#pragma once

#include <windows.h>
#include <stdint.h>

// The messages of section 7. A failure of the installation is recorded in RunError as the index
// of its message (base/run_failure.h), so the failure codes are these values too.
enum MessageText {
    MsgSetupTitle = 0,  // caption of every message box and of the windows
    MsgBrowseTitle = 1,
    MsgCheckingFolder = 4,
    MsgFolderUnusable = 5,
    MsgCreateFolder = 6,    // question
    MsgWriteProtected = 7,  // question
    MsgFileInUse = 10,      // "%s" = the file
    MsgNoSpace = 11,        // also the question whether to install anyway
    MsgNoMemory = 12,
    MsgCancelInstall = 13,   // question while installing or waiting for a disk
    MsgCancelQuestion = 14,  // question outside the installation
    MsgNotCompleted = 15,    // also the code of a cancelled run
    MsgCannotOpen = 16,      // "%s"
    MsgCannotCreate = 17,    // "%s"
    MsgCannotRead = 18,      // corrupt or unreadable, "%s"
    MsgCannotWrite = 19,     // "%s"
    MsgDiskFull = 20,
    MsgChecksumError = 21,  // "%s"
    MsgAccessDenied = 22,   // the file cannot be placed, "%s"
    MsgInsertDisk = 28,     // one integer: the disk number
    MsgNewerVersion = 29,   // question, "%s"
    MsgOtherLanguage = 30,  // question, "%s"
    MsgInvalidData = 31,
    MsgDataErrorQuestion = 32,
    MsgAskRunProgram = 33,    // question before a program runs, "%s"
    MsgAskOpenDocument = 34,  // question before a document opens, "%s"
    MsgRequiredMissing = 35,
};

static const int kStatusTextSize = 1024;

// The owner of message boxes: the setup window, else the background window. The wizard sets it
// when it opens its windows; until then message boxes have no owner.
extern HWND (*MessageOwner)();

// Shows message `index` of section 7 (or `text`, that message formatted, when not null) in a
// message box and returns the button pressed (IDYES, IDOK, ...); every message goes to the log
// with its answer. A quiet run (/Q) shows none and answers each with its safe choice: Yes to
// creating the install folder and to giving up (a disk request), No to every other question,
// Cancel to OK/Cancel, OK to information.
int ShowMessage(unsigned index, const char* text, UINT style);

// Asks text 7/askIndex as a Yes/No question (skipped when empty); on Yes, or without a question,
// shows text 7/infoIndex (when infoIndex is not 0 and the text is not empty). True = go on.
bool AskThenInform(unsigned askIndex, unsigned infoIndex);

// Writes the status message of `code` (text 7/code, "%s" = ErrorDetail) into `destination`,
// which holds at least kStatusTextSize characters.
void FormatStatusText(char* destination, unsigned code);

// Formats a text of the install data that takes one string (such as "Install into %s") into
// `destination` (`size` characters): only the first "%s" takes the argument and "%%" becomes "%";
// any other sequence is copied as it stands, so a stray "%d" in a translation can never read an
// argument that is not there.
void FormatStringText(char* destination, int size, const char* format, const char* argument);

// Root key of a root-key index: 0 HKCR, 1 HKCU, 2 and 4 HKLM, 3 HKU, anything else HKCU.
HKEY RootKeyFromIndex(uint32_t index);

// Formats a text of the install data that takes one integer (such as "%d MB") into
// `destination` (`size` characters). Only the first integer conversion (%d, %i, %u, with an
// optional l) takes the number and "%%" becomes "%"; anything else is copied as it stands, so a
// stray "%s" in a translation can never read an argument that is not there.
void FormatNumberText(char* destination, int size, const char* format, uint32_t number);
