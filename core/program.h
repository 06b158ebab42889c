// What main does before and after the host's loop, kept apart from main so that tests can run it.
#pragma once

#include "core/drawstuff.h"

// The host's callback table: start, simLoop and command, no stop callback. The texture directory
// is the program's argument when it has exactly one, otherwise "textures".
dsFunctions gameCallbacks(int argc, char** argv);
// After the host's loop: destroys the contact group, the space and the world, closes the engine,
// and only then prints the totals line.
void closeGame();
