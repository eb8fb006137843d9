// The page sequencer: shows one page at a time and runs the wizard's message loop.
#pragma once

// Dispatches waiting window messages; with `wait` it first blocks until one arrives.
void PumpMessages(bool wait);

// Runs the wizard until it ends (the installation happens inside it).
void RunWizard();
