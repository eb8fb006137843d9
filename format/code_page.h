// Texts of the install data and the uninstall log are in the system's ANSI code page. In a
// double-byte code page the second byte of a character may be 0x5C ('\'), so a byte is a
// separator only where a character starts.
#pragma once

// The builder (TOVRA_HOST_TOOL, also when built for Windows) reads them as the Linux host does, so
// that its results do not depend on the code page of the system it runs on.
#if defined(_WIN32) && !defined(TOVRA_HOST_TOOL)
// Bytes of the character at `p`: 2 for a first byte of a double-byte character followed by its
// second, else 1.
int CharBytes(const char* p);
#else
// The host reads texts of single-byte code pages only.
inline int CharBytes(const char*) { return 1; }
#endif
