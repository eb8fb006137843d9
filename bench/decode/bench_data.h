// The benchmark's input: deterministic mixed data, as a program folder would hold it (runs of
// text, repeated records, stretches of noise). Used by the host generator only.
#pragma once

#include <stdint.h>

#include <vector>

inline std::vector<uint8_t> MixedBenchData(size_t size) {
    static const char* const kWords[] = {"setup ", "folder ",  "install ", "data ",
                                         "\r\n",   "version ", "0.1 "};
    std::vector<uint8_t> data;
    data.reserve(size);
    uint32_t state = 0x2545F491;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    while (data.size() < size) {
        uint32_t kind = next() % 16;
        if (kind < 10) {
            for (int i = 0; i < 16; ++i) {
                const char* word = kWords[next() % 7];
                while (*word) data.push_back(uint8_t(*word++));
            }
        } else if (kind < 15) {
            uint8_t record[24];
            for (uint8_t& b : record) b = uint8_t(next());
            for (uint32_t n = next() % 6 + 2; n > 0; --n)
                data.insert(data.end(), record, record + sizeof record);
        } else {
            for (uint32_t n = next() % 100 + 20; n > 0; --n) data.push_back(uint8_t(next()));
        }
    }
    data.resize(size);
    return data;
}
