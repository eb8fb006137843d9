// Data parts fetched by download (http, https or file://) into a temporary folder.
#pragma once

#include <windows.h>
#include <stdint.h>

// Fetches (or reuses from this run) the part file of `entry` and opens it for reading. Shows
// progress from `from` to `to` percent. INVALID_HANDLE_VALUE with RunError set on failure.
HANDLE DownloadPart(const uint8_t* entry, int from, int to);

// Copies `remote` (http(s) address or file:// location) to the file `local`. True on success.
bool FetchUrl(const char* local, const char* remote, uint32_t length, int from, int to);

// Closes the internet connection and unloads the internet library when they are open.
void CloseDownloadConnection();

// Removes the download folder with its parts (nothing when none was made).
void RemoveDownloadFolder();
