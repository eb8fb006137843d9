// How the container and the install run report to the user interface without knowing it. The
// wizard sets these when it starts; unset, nothing is shown and a missing disk is given up.
#pragma once

struct RunHooks {
    // Passes waiting window messages on during long work; false once the page has a result
    // (the user cancelled, or the wizard is ending).
    bool (*keepAlive)();
    // The progress of the run in percent (values above 100 show as 100).
    void (*progress)(unsigned percent);
    // The file being installed.
    void (*currentFile)(const char* path);
    // Every part file has been fetched: the installation of the entries begins.
    void (*partFilesFetched)();
    // Asks for the disk numbered `disk` (volume 1 is on disk 2); false when the user gives up.
    bool (*askForDisk)(unsigned disk);
    // True once the user has confirmed Cancel, even before the run is stopped: work that fails
    // meanwhile reports no failure of its own.
    bool (*cancelled)();
};

extern RunHooks Hooks;

// The part of the progress (in percent) that the file being decoded covers, over its `length`
// bytes. The install run sets it around a file's decoding when the setup moves the progress by
// bytes, and the decoder then reports the bytes written in between; `length` 0 reports nothing.
struct ProgressSpan {
    unsigned from, to;
    unsigned length;
};

extern ProgressSpan FileProgress;

// Set when the user has stopped the active run (Cancel confirmed, or a disk request given up).
// Reads of compressed data fail from then on, so the step in progress ends early; the run is
// aborted (data stream closed, internet library unloaded) once the step has returned, never
// under a read. Cleared by the abort.
extern bool RunCancelled;
