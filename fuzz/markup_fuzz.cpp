// Markup of wizard texts: measuring and parsing must stay inside the buffers MeasureMarkup sizes,
// and every run and link must lie inside the plain text.
#include <stdlib.h>

#include "fuzz/fuzz_input.h"
#include "wizard/markup/markup_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> input = AsText(data, size);
    MarkupCapacity capacity = MeasureMarkup(input.data());
    // Exactly the measured sizes, so that an overrun is reported.
    std::vector<char> text(capacity.textBytes);
    std::vector<FormatRun> runs(capacity.runs);
    std::vector<LinkEntry> links(capacity.links);
    std::vector<char> targets(capacity.targetBytes);
    ParsedMarkup out = {text.data(), 0, runs.data(), 0, links.data(), 0, targets.data()};
    ParseMarkup(input.data(), &out);
    if (out.textLength < 0 || uint32_t(out.textLength) > capacity.textBytes) abort();
    for (int i = 0; i < out.runCount; ++i)
        if (runs[i].start < 0 || runs[i].start > runs[i].end || runs[i].end > out.textLength) abort();
    for (int i = 0; i < out.linkCount; ++i)
        if (links[i].target >= capacity.targetBytes) abort();
    return 0;
}
