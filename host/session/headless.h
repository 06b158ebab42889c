// Play without a window: frames as fast as they run, then end as if the window had closed.
#pragma once

#include "message.h"
#include "picture.h"

class Session;

// Runs the session's frames (--frames, 600 by default) and the pictures it asks for. Returns Ok,
// Failed when a picture could not be written, or Refused after one line on stderr when a picture
// was asked for and cannot be made.
ExitStatus runHeadless(Session& session, PictureMaker makePictures);
