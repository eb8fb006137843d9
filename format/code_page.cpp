/*
 * Counts the bytes of one character in the system's ANSI code page.
 */
#include "format/code_page.h"

#if defined(_WIN32) && !defined(TOVRA_HOST_TOOL)
#include <windows.h>

int CharBytes(const char* p) { return IsDBCSLeadByte(BYTE(*p)) && p[1] ? 2 : 1; }
#endif
