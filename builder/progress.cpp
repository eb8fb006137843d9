/*
 * Draws a one-line progress bar that is redrawn in place with a carriage return. ProgressStart
 * resets the state and keeps the stream only when it is an interactive terminal and quiet is off.
 * ProgressAdvance adds bytes and redraws. ProgressEnd blanks the line and drops the stream, so
 * later advances draw nothing.
 */
#include "builder/progress.h"

#include <unistd.h>

namespace {

const int kBarWidth = 30;
const size_t kNameWidth = 36;

void Draw(Progress* progress, const std::string& name) {
    // A total of 0 shows as full. For example, done 250 of total 1000 gives 25%, and 25 * 30 / 100
    // = 7 '#' characters.
    int percent = progress->total ? int(progress->done * 100 / progress->total) : 100;
    // Skips the write when neither the percent nor the name changed, so many small advances don't
    // flood the terminal.
    if (percent == progress->shownPercent && name == progress->shownName) return;
    progress->shownPercent = percent;
    progress->shownName = name;
    std::string bar(size_t(percent * kBarWidth / 100), '#');
    bar.resize(kBarWidth, '-');
    // A long name keeps its tail: '...' plus its last 33 characters, so the text stays 36 columns
    // wide.
    std::string shown = name.size() > kNameWidth ? "..." + name.substr(name.size() - kNameWidth + 3) : name;
    fprintf(progress->stream, "\r  compressing [%s] %3d%%  %-*s", bar.c_str(), percent, int(kNameWidth),
            shown.c_str());
    fflush(progress->stream);
}

}  // namespace

void ProgressStart(Progress* progress, FILE* stream, bool quiet, uint64_t total) {
    *progress = Progress();
    progress->total = total;
    if (stream && !quiet && isatty(fileno(stream))) progress->stream = stream;
}

void ProgressAdvance(Progress* progress, uint64_t bytes, const std::string& name) {
    progress->done += bytes;
    if (progress->stream) Draw(progress, name);
}

void ProgressEnd(Progress* progress) {
    if (!progress->stream) return;
    // Overwrites with spaces at least as many columns as a drawn line holds (the bar, the padded
    // name and the fixed text), then returns to the line's start.
    fprintf(progress->stream, "\r%*s\r", kBarWidth + int(kNameWidth) + 24, "");
    fflush(progress->stream);
    progress->stream = nullptr;
}
