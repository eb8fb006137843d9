#include "model/macros.h"

void ExpandMacros(char* text, int size) {
    (void)text;
    (void)size;
}
