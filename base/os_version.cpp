/*
 * Maps a version query's platform and major.minor onto one OsMask bit plus the NT flags; a failed
 * query or an unknown platform leaves Windows 95 with all flags false.
 */
#include "base/os_version.h"

#include "format/install_data.h"

WindowsVersion ClassifyWindows(bool known, uint32_t platform, uint32_t major, uint32_t minor) {
    WindowsVersion v = {OsWin95, false, false, false};
    if (!known) return v;
    if (platform == kPlatformNT) {
        v.isNT = true;
        v.isNT4 = (major == 4);
        v.isNT6 = (major > 5);
        if (major <= 4)
            v.osMask = OsNT4;
        else if (major == 5)
            v.osMask = (minor == 0) ? OsWin2000 : OsWinXP;
        else
            v.osMask = OsVistaOrLater;
    } else if (platform == kPlatformWin9x) {
        // 4.10 gives Windows 98, and 4.90 or any major above 4 gives Windows Me.
        if (major > 4 || (major == 4 && minor >= 90))
            v.osMask = OsWinMe;
        else if (major == 4 && minor >= 1)
            v.osMask = OsWin98;
        // 4.0 and anything older stays Windows 95
    }
    return v;
}
