// Downloaded data parts and their temporary folder.
#pragma once

// Removes the download folder with its parts (nothing when none was made).
// Downloads come with the split-data work; until then no folder is ever made.
void RemoveDownloadFolder();
