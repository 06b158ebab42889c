// Play in a window.
#pragma once

#include "message.h"

class Session;

// Runs the session's frames in a window until it is closed. Returns Ok after a
// normal close; Refused after writing one line to stderr when no window can be opened.
ExitStatus runWindow(Session& session);
