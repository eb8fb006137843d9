// The page sequencer: walks the page sequence and shows one page at a time.
#pragma once

#include <windows.h>

// Dispatches waiting window messages; with `wait` it first blocks until one arrives.
void PumpMessages(bool wait);

// Walks the page sequence (or shows the preset page alone) until the wizard ends.
void RunWizard();

// The wizard of a quiet run (/Q), without any window: every page taken as it stands (the current
// language and install folder, the agreement accepted), the installation, and what the finish
// page settles and starts when it opens.
void RunQuietly();

// Shows the page of the current PageType with `procedure` and returns its PageResult.
int ShowPage(DLGPROC procedure);

// Positions the sequence so that its next step shows `pageType`, with Next pending.
// 0 when found, 255 when the sequence has no such page.
int SeekPage(int pageType);
