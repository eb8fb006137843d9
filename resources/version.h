// The project's version: the builder's --version and the uninstaller's version resource.
#pragma once

#define TOVRA_VERSION_NUMBERS 0, 1, 0, 0
#define TOVRA_VERSION_TEXT "0.1.0"
