// One run loop for the headless and the window drivers: the session's start, its frames with the
// keys the driver gives, each frame handed to the presenter, ctrl-w's pictures written on threads,
// the screenshot after the last frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame_calls.h"
#include "keys.h"
#include "message.h"
#include "png_image.h"
#include "view.h"

class Session;

// Where a run's keys come from and when its frames are due.
class Driver {
 public:
  virtual ~Driver() = default;
  // Once the session has started: `frame` holds each frame's calls once it has run.
  virtual void started(Session&, const FrameCalls& /*frame*/) {}
  // The keys for the next frame, once it is due (a window waits for its pace, answering its events
  // meanwhile); a close key ends the run.
  virtual std::vector<Key> keys(Session&) { return {}; }
  // After each frame, before it is presented (a window's camera follows its shape in it).
  virtual void ran(Session&, const FrameCalls& /*frame*/) {}
  // Once the trace or the record has failed, the rest of the run would be lost: a headless run
  // stops there; a window's game goes on for the player at it.
  virtual bool playsOnWithoutOutputs() const { return false; }
};

// Where each frame goes once run: into a window, into a picture when one is asked for, or nowhere.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // The frame under its view. With `picture`, also its picture as a player sees it, overlay and
  // all; false with a one-line reason when that cannot be drawn.
  virtual bool present(const FrameCalls& frame, const View& view, Image* picture,
                       std::string& why) = 0;
  // True once nothing can be drawn any more (the window's display or the window itself is gone):
  // no picture is asked for.
  virtual bool gone() const { return false; }
};

// Starts the session and runs its frames until it ends, `frameLimit` frames have run, or the trace
// or the record has failed (unless the driver plays on). Without a presenter the frames go to the
// trace only. Returns Ok; Failed when the screenshot could not be written (a ctrl-w frame that
// could not stops its recording, and the session's finish fails); Refused after one line when the
// session could not start, every output as it was.
ExitStatus runFrames(Session& session, Driver& driver, Presenter* presenter,
                     std::optional<long> frameLimit);
