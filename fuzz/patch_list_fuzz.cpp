// The file-patch list of a language, stored scrambled (see system_list_fuzz.h).
#include "fuzz/system_list_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzSystemList(data, size, ListPatches);
}
