// Small PE images for the tests of rewritten resources: the layout the engine's link gives, with
// and without a manifest.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "builder/pe_resources.h"

namespace {

inline void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v) { memcpy(b->data() + at, &v, 2); }
inline void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) { memcpy(b->data() + at, &v, 4); }
inline uint32_t At32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

// Offsets in the small image below.
const size_t kOptional = 0x40 + 24, kSections = kOptional + 224;

// A PE32 image as the engine's link lays it out: .text, then .rsrc last, holding an empty
// resource directory.
inline std::vector<uint8_t> SmallImage() {
    std::vector<uint8_t> b(0x600, 0);
    b[0] = 'M', b[1] = 'Z';
    Put32(&b, 0x3C, 0x40);
    memcpy(&b[0x40], "PE\0\0", 4);
    Put16(&b, 0x44, 0x14C);
    Put16(&b, 0x46, 2);
    Put16(&b, 0x54, 224);
    Put16(&b, kOptional, 0x10B);
    Put32(&b, kOptional + 8, 0x200);         // SizeOfInitializedData
    Put32(&b, kOptional + 32, 0x1000);       // SectionAlignment
    Put32(&b, kOptional + 36, 0x200);        // FileAlignment
    Put32(&b, kOptional + 56, 0x3000);       // SizeOfImage
    Put32(&b, kOptional + 60, 0x200);        // SizeOfHeaders
    Put32(&b, kOptional + 92, 16);           // NumberOfRvaAndSizes
    Put32(&b, kOptional + 96 + 16, 0x2000);  // the resource directory
    Put32(&b, kOptional + 96 + 20, 16);
    const char* names[] = {".text", ".rsrc"};
    for (int k = 0; k < 2; ++k) {
        size_t s = kSections + 40 * k;
        memcpy(&b[s], names[k], strlen(names[k]));
        Put32(&b, s + 8, k ? 16 : 0x10);      // VirtualSize
        Put32(&b, s + 12, 0x1000 * (k + 1));  // VirtualAddress
        Put32(&b, s + 16, 0x200);             // SizeOfRawData
        Put32(&b, s + 20, 0x200 * (k + 1));   // PointerToRawData
        Put32(&b, s + 36, k ? 0x40000040 : 0x60000020);
    }
    b[0x200] = 0xC3;  // ret
    return b;
}

// The small image with a manifest that asks for administrator rights, as the engine's and the
// uninstaller's do.
inline std::vector<uint8_t> ImageWithManifest() {
    std::vector<uint8_t> image = SmallImage();
    std::string manifest =
        "<assembly><trustInfo><security><requestedPrivileges><requestedExecutionLevel "
        "level=\"requireAdministrator\" uiAccess=\"false\"/></requestedPrivileges></security></trustInfo>"
        "</assembly>";
    std::vector<Resource> resources = {
        Resource{{ResourceManifest, {}}, {1, {}}, 0, std::vector<uint8_t>(manifest.begin(), manifest.end())}};
    std::string error;
    EXPECT_TRUE(WriteResources(&image, resources, &error)) << error;
    return image;
}

}  // namespace
