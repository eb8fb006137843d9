// Classification of the Windows version into the one-bit OsMask.
#pragma once

#include <stdint.h>

struct WindowsVersion {
    uint32_t osMask;  // exactly one of the OsMaskBits
    bool isNT;        // NT platform
    bool isNT4;       // NT with major version 4
    bool isNT6;       // NT with major version above 5
};

static const uint32_t kPlatformWin9x = 1;  // VER_PLATFORM_WIN32_WINDOWS
static const uint32_t kPlatformNT = 2;     // VER_PLATFORM_WIN32_NT

// `known` is false when GetVersionEx failed.
WindowsVersion ClassifyWindows(bool known, uint32_t platform, uint32_t major, uint32_t minor);
