/*
 * Defines Run, the one RunState object the whole setup shares.
 */
#include "startup/run_state.h"

RunState Run;
