// inspect --verify: decodes what the engine would decode during an installation.
#pragma once

#include <string>
#include <vector>

#include "builder/data_files.h"
#include "builder/setup_reader.h"

// Checks that every compressed block unpacks to exactly its stated size and that every stored
// file stream, in the setup file, its data volumes or a part file, decodes to its entry's Length
// and RotSum; shared entries must agree with the entry they name, and an uninstaller entry's file
// (the UninstallerImage and its records) must end with the closing record that the log replaces.
// Records of the INI, registry and file-patch lists that the engine would pass over (a deletion
// of an empty key path, a marker that is empty or longer than 16384 bytes) fail too, and so do
// uninstaller records that the uninstaller would refuse (its texts record, a removal record
// without the fields of its id) or whose install folder depth does not match its path.
// Appends a line per failure.
void VerifySetup(const SetupContents& contents, const DataFiles& files, std::vector<std::string>* failures);

// The same for a setup alone: streams past its own part of the FileDataArea fail, part files are
// not looked for.
void VerifySetup(const SetupContents& contents, std::vector<std::string>* failures);

// What --verify notes without failing: a stored PendingPath other than 0. It is run state that the
// engine keeps in memory of its own and never takes from the file; the builder writes 0.
void VerifyWarnings(const SetupContents& contents, std::vector<std::string>* warnings);
