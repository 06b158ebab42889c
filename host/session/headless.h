// Play without a window: frames as fast as they run, then end as if the window had closed.
#pragma once

#include <memory>
#include <string>

#include "message.h"
#include "run_loop.h"
#include "view.h"

class Session;

// Makes the pictures without a window (offscreen), following the view it is given for the
// textures to load; nullptr with a one-line reason where they cannot be made.
using PictureMaker = std::unique_ptr<Presenter> (*)(const View& view, std::string& error);

// Runs the session's frames (--frames, 600 by default), making pictures only when they are asked
// for (--screenshot, --video, ctrl-w or ctrl-m in the key script). Returns Ok, Failed when a
// picture could not be written, or Refused after one line on stderr when a picture was asked for
// and cannot be made.
ExitStatus runHeadless(Session& session, PictureMaker makePictures);
