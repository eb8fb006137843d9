// Checks of the install folder, shared by the folder page and the install run.
#pragma once

#include <windows.h>
#include <stdint.h>

// winbase.h still defines a 16-bit era macro of this name.
#undef GetFreeSpace

// Flags of the checks that passed; the folder page clears both when shown.
extern bool RequiredPathChecked;
extern bool FolderChecksDone;

// CheckSpaceAndUse result bits.
enum SpaceAndUseBits {
    NotEnoughSpace = 0x1,
    FileInUse = 0x2,  // ErrorDetail names the file
};

static const uint32_t kFreeSpaceUnknown = 0xFFFFFFFF;  // -1
static const uint32_t kFreeSpaceHuge = 0xFFFFFFFE;     // 4 TiB or more

// Pass when the layout's required path (macros, wildcards) matches an existing file.
bool CheckRequiredPath();

// Makes the install folder a full path and makes sure it exists (asking text 7/6 before
// creating it). 0 good, 5 empty or unusable, -1 the user declined to create it.
int CheckFolder();

// Set by CheckSpaceAndUse: an existing file that the installation would replace is read-only.
extern bool WriteProtectedFound;

// The folder page's checks on Next for a run without windows (/Q), its messages answered by
// ShowMessage. The folder must also be a full path (a relative one would depend on the caller's
// current folder) in which a file can be created. 0 when the run may go on, else the message
// number the run fails with (5, 10, 11, 35).
int CheckFolderUnattended();

// SpaceAndUseBits for the current file table and install folder; sets WriteProtectedFound.
int CheckSpaceAndUse();

// Tells the user what CheckSpaceAndUse found: asks whether to install although the space looks
// too small (Yes goes on), shows the file in use. 0 when the run may go on (and FolderChecksDone
// is set), else the message number: MsgNoSpace or MsgFileInUse.
int ReportSpaceAndUse(int problems);

// Free kilobytes on the volume of `path` (kFreeSpaceUnknown, kFreeSpaceHuge); `clusterKb`
// (optional) receives the cluster size in kilobytes.
uint32_t GetFreeSpace(const char* path, uint32_t* clusterKb);

// Creates every missing folder along `path` up to its last backslash.
void CreateFolderPath(const char* path);
