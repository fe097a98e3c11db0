#pragma once
// The game's entry and its engine hooks.

// Fills the application record, installs the hooks, creates the engine and runs the main loop.
// Returns 100500 after a normal run, -100500 when engine creation failed.
int gcOnAppEntry(void* argument);
