// The file patches of a language, applied at the end of a successful run.
#pragma once

// Applies the file-patch list of the current language, record by record: appends a text to a
// file, writes it at a fixed position or right after a marker found in the file. A record that
// fails (no file, no marker, no memory) is skipped.
void ApplyFilePatches();
