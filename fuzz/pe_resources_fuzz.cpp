// The builder's reading of program images, icons and version information: the first byte picks
// the reader (0 a PE image's resources, 1 an .ico file, 2 a version resource), the rest is its
// input. Whatever reads must stay inside the input; a resource tree that was read is written
// into the image again and must read back the same.
#include <stdlib.h>

#include <vector>

#include "builder/pe_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    std::vector<uint8_t> input(data + 1, data + size);
    std::string error;
    if (data[0] == 1) {
        std::vector<IconImage> images;
        if (ParseIconFile(input, &images, &error)) {
            std::vector<Resource> resources;
            SetIcon(&resources, images, 800);
            std::vector<std::string> sizes;
            if (!IconGroupSizes(resources.back().data, &sizes) || sizes.size() != images.size()) abort();
        }
        return 0;
    }
    if (data[0] == 2) {
        VersionInfo info;
        ParseVersionResource(input, &info);
        return 0;
    }
    std::vector<Resource> resources;
    if (!ReadResources(input, &resources, &error)) return 0;
    for (const Resource& r : resources) {
        VersionInfo info;
        std::vector<std::string> sizes;
        if (r.type.number == ResourceVersion) ParseVersionResource(r.data, &info);
        if (r.type.number == ResourceGroupIcon) IconGroupSizes(r.data, &sizes);
    }
    if (!WriteResources(&input, resources, &error)) return 0;
    std::vector<Resource> again;
    if (!ReadResources(input, &again, &error) || again.size() != resources.size()) abort();
    return 0;
}
