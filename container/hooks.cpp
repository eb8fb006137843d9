/*
 * Defaults for the run hooks: keep going, show nothing, give up any requested disk and report no
 * cancellation.
 */
#include "container/hooks.h"

namespace {

bool Yes() { return true; }
void IgnorePercent(unsigned) {}
void IgnorePath(const char*) {}
void Nothing() {}
bool GiveUp(unsigned) { return false; }
bool No() { return false; }

}  // namespace

RunHooks Hooks = {Yes, IgnorePercent, IgnorePath, Nothing, GiveUp, No};
bool RunCancelled = false;
ProgressSpan FileProgress = {0, 0, 0};
