#include "format/code_page.h"

#ifdef _WIN32
#include <windows.h>

int CharBytes(const char* p) { return IsDBCSLeadByte(BYTE(*p)) && p[1] ? 2 : 1; }
#endif
