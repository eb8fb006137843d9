// Helpers of the Wine-side engine tests: scratch files, compressed stream fixtures and the
// run-wide state the engine code expects.
#pragma once

#include <stdint.h>
#include <windows.h>

#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A folder of its own in the system's temporary folder for the running test program, with a
// trailing backslash; created on first use.
std::string ScratchFolder();

// Deletes the scratch folder with everything in it.
void RemoveScratchFolder();

// ScratchFolder() + name.
std::string ScratchPath(const std::string& name);

bool WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

// Deterministic data that compresses about as well as a typical program folder: runs of text,
// repeated records and stretches of noise, mixed by a seeded generator.
Bytes MixedData(size_t size, uint32_t seed);

Bytes Text(const char* text);

// Streams as the builder stores them: the method byte, then the coded data.
Bytes ZlibStream(const Bytes& data);
Bytes Bzip2Stream(const Bytes& data, int level = 9);  // level: block size in 100,000 bytes

// Appends `tail` to `head`.
void Append(Bytes* head, const Bytes& tail);
void AppendU32(Bytes* bytes, uint32_t value);
void AppendU16(Bytes* bytes, uint16_t value);
