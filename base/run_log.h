// The log of a run (/L=<file>): plain text, one record per line, written as the run goes so that
// a run that ends abruptly still leaves what happened until then.
#pragma once

// Creates (or empties) the log file; nothing is logged when `path` is empty or cannot be created.
void OpenRunLog(const char* path);

// Appends one line formatted by wsprintf rules (at most 1,023 characters; line breaks inside
// become spaces). Does nothing without a log.
void LogLine(const char* format, ...);

void CloseRunLog();

// The line of a run the user stopped: Cancel confirmed, or a disk request given up.
void LogUserCancel();

// True while a log is open (so that work done only for the log can be skipped).
bool RunLogOpen();
