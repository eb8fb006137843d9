#include "engine/registration.h"

// Registration and fonts come with their own work; until then they do nothing.
bool RegisterComponent(const uint8_t* entry) {
    (void)entry;
    return true;
}

void CallRegistrationEntry(const uint8_t* entry, bool registering) {
    (void)entry;
    (void)registering;
}

void InstallFont(const char* path) { (void)path; }

void UninstallFont(const char* path) { (void)path; }
