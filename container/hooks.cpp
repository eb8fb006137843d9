#include "container/hooks.h"

namespace {

bool Yes() { return true; }
bool No() { return false; }
void IgnorePercent(unsigned) {}
void IgnorePath(const char*) {}
void Nothing() {}
bool GiveUp(unsigned) { return false; }

}  // namespace

RunHooks Hooks = {Yes, No, IgnorePercent, IgnorePath, Nothing, GiveUp};
bool RunCancelled = false;
