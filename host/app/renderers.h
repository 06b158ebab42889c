// What this build draws with: the GL renderer offscreen and in a window, or, built without a
// window, nothing.
#pragma once

#include <memory>
#include <string>

#include "message.h"
#include "run_loop.h"
#include "view.h"

class Session;

// Empty when this build has a renderer; otherwise why it has none, for a one-line refusal.
std::string missingRenderer();
// The offscreen pictures; nullptr with a one-line reason.
std::unique_ptr<Presenter> makePictures(const View& view, std::string& error);
// Plays the session in a window and returns how the run ended.
ExitStatus playInWindow(Session& session);
