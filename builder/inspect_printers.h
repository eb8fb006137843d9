// The two printers of `tovra-build inspect`: text for people (inspect_text.cpp) and one JSON
// object for scripts (inspect_json.cpp). Each prints the sections in the install data's order:
// the program image, the blocks, the layout, pictures and background, the start preset, each
// language, the file data area and the data files beside the setup.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "builder/data_files.h"
#include "builder/setup_reader.h"

namespace inspect {

// Everything as text; the file table's entries in full, the texts only with `texts`.
void PrintText(FILE* out, const std::string& path, const SetupContents& c, const DataFiles& files,
               bool texts);
// The data volumes and download parts the setup needs, as text.
void PrintDataFiles(FILE* out, const SetupContents& c, const DataFiles& files);

// Everything as one JSON object on one line, with the checks' results when `verified`.
void PrintJson(FILE* out, const std::string& path, const SetupContents& c, const DataFiles& files,
               bool verified, const std::vector<std::string>& failures,
               const std::vector<std::string>& warnings);

}  // namespace inspect
