/*
 * Checks ClassifyWindows against a table of version tuples, each row giving whether the version
 * query succeeded, the platform id, major and minor, and the OS mask and NT flags expected back.
 * The single test walks the table under SCOPED_TRACE with the row's name, so a failing check
 * reports which tuple broke. Rows probe the 9x minor-version boundaries, NT releases, platform ids
 * outside 9x and NT, and a failed query.
 */
#include "base/os_version.h"

#include <gtest/gtest.h>

#include "format/install_data.h"

namespace {

struct Case {
    const char* name;
    // When known is false the expected result is OsWin95 with every NT flag clear, even though the
    // tuple itself reads as NT 10.0.
    bool known;
    uint32_t platform, major, minor;
    uint32_t osMask;
    // The table expects isNT4 only for NT 4.0 itself (NT 3.51 gets OsNT4 but not isNT4), and isNT6
    // for every NT major of 6 or above, including 10.
    bool isNT, isNT4, isNT6;
};

// Version tuples as GetVersionEx reports them on each system.
const Case kCases[] = {
    {"Windows 95", true, kPlatformWin9x, 4, 0, OsWin95, false, false, false},
    {"Windows 98", true, kPlatformWin9x, 4, 10, OsWin98, false, false, false},
    {"9x platform 4.1", true, kPlatformWin9x, 4, 1, OsWin98, false, false, false},
    {"9x platform 4.89", true, kPlatformWin9x, 4, 89, OsWin98, false, false, false},
    {"Windows Me", true, kPlatformWin9x, 4, 90, OsWinMe, false, false, false},
    {"9x platform major 5", true, kPlatformWin9x, 5, 0, OsWinMe, false, false, false},
    {"9x platform major 3", true, kPlatformWin9x, 3, 95, OsWin95, false, false, false},
    {"NT 3.51", true, kPlatformNT, 3, 51, OsNT4, true, false, false},
    {"NT 4.0", true, kPlatformNT, 4, 0, OsNT4, true, true, false},
    {"Windows 2000", true, kPlatformNT, 5, 0, OsWin2000, true, false, false},
    {"Windows XP", true, kPlatformNT, 5, 1, OsWinXP, true, false, false},
    {"Server 2003", true, kPlatformNT, 5, 2, OsWinXP, true, false, false},
    {"Vista", true, kPlatformNT, 6, 0, OsVistaOrLater, true, false, true},
    {"Windows 7", true, kPlatformNT, 6, 1, OsVistaOrLater, true, false, true},
    {"Windows 10", true, kPlatformNT, 10, 0, OsVistaOrLater, true, false, true},
    {"Win32s platform", true, 0, 3, 10, OsWin95, false, false, false},
    {"unknown platform", true, 3, 6, 0, OsWin95, false, false, false},
    {"GetVersionEx failing", false, kPlatformNT, 10, 0, OsWin95, false, false, false},
};

TEST(ClassifyWindows, RecordedVersionTuples) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WindowsVersion v = ClassifyWindows(c.known, c.platform, c.major, c.minor);
        EXPECT_EQ(v.osMask, c.osMask);
        EXPECT_EQ(v.isNT, c.isNT);
        EXPECT_EQ(v.isNT4, c.isNT4);
        EXPECT_EQ(v.isNT6, c.isNT6);
    }
}

}  // namespace
