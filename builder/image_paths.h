// Where the builder finds the engine and uninstaller images it ships with.
#pragma once
#include <string>

// The first of: <folder of this program>/<fileName> (a Windows zip keeps them beside the
// builder), <folder of this program>/../share/tovra/<fileName> (an installed builder), and
// buildTreePath (the images of the build tree the builder was made in). "" when none exists.
std::string FindShippedImage(const std::string& fileName, const std::string& buildTreePath);
