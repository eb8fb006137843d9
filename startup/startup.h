// Start-up and shut-down of the setup program.
#pragma once

enum StartUpResult {
    StartUpGoOn = 0,
    StartUpAnotherCopyRunning = 1,  // the same setup file already runs: it was brought forward
    StartUpFailed = 2,              // the run-wide buffers cannot be allocated
};

// Single instance, Windows version, COM, common controls, rich text library, run-wide buffers.
StartUpResult StartUp();

// Releases everything StartUp created. Runs exactly once on every path that passed StartUp.
void ShutDown();

// The command line after the program's own name.
const char* GetCommandLineArguments();

// Installs the screen saver that the installation placed (after the wizard has ended).
void InstallScreenSaver();
