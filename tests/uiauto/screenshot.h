// Screenshots: a rectangle of the screen saved as a 24-bit BMP file.
#pragma once

#include <windows.h>

#include <string>

// Copies `area` (screen coordinates) from the screen into `path` as a bottom-up 24-bit BMP.
// False with a reason when the area is empty, the screen cannot be read or the file not written.
bool SaveScreenArea(const RECT& area, const std::string& path, std::string* error);
