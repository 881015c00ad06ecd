// What ties the program to the six models: their hooks, put into the core's model table
// (core/loco_hooks.h) once at program start, before the init procedure dispatches to them.
#pragma once

// Fills every model's hooks in the core's table.
void InstallLocoHooks();
