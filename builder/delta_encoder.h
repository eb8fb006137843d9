// Delta data made by the builder: a later language's variant of a file stored as the commands that
// rebuild it from another entry's content (format/delta_codec.h).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/compression.h"

// Encodes `target` against `base`: the command section, then the literal section, each compressed
// with `method` when that is smaller. Deterministic.
std::vector<uint8_t> EncodeDelta(const std::vector<uint8_t>& base, const std::vector<uint8_t>& target,
                                 Compression method);

// Rebuilds a file from its delta data (exactly `size` bytes) and its base, as the engine does; at
// most `limit` bytes of output. False with a reason in `error`.
bool DecodeDelta(const uint8_t* data, size_t size, const std::vector<uint8_t>& base, uint32_t limit,
                 std::vector<uint8_t>* out, std::string* error);
