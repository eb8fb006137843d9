/*
 * Defines ClearLinks with an empty body, so it releases nothing.
 */
#include "wizard/markup/links.h"

void ClearLinks() {}
