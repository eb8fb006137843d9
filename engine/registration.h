// Component registration and fonts.
#pragma once

#include <stdint.h>

// Registers the component of a placed entry (self-registration, registry file, type library).
// The registration work comes later; until then nothing is registered and the result is true.
bool RegisterComponent(const uint8_t* entry);

// Calls the "register" or "unregister" entry point of the component at TargetPath.
void CallRegistrationEntry(const uint8_t* entry, bool registering);

// Adds and removes a font resource of the fonts folder.
void InstallFont(const char* path);
void UninstallFont(const char* path);
