// The progress display of the progress page, used by the install run and the download.
#pragma once

// Sets the progress bar to `percent` (values above 100 show as 100).
void ShowProgress(int percent);

// Shows `path`, shortened, as the file being installed.
void ShowCurrentFile(const char* path);
