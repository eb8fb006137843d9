// The SetupLayout block (5173): the wizard's size, font, button bar and the installed key.
#pragma once

#include <stdint.h>

#include <vector>

#include "builder/project.h"

// Button bar controls of the default layout: Back, Next and Cancel at the bar's right end.
std::vector<ControlRecord> DefaultButtonBar(const ProjectSetup& setup);

// The block's value: the fixed header, then its controls and strings.
std::vector<uint8_t> WriteSetupLayout(const ProjectSetup& setup);
