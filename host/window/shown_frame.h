// What the window shows, so that a frame that would look the same (a paused game under a still
// camera, its HUD standing still) is neither drawn, copied nor swapped again.
#pragma once

#include "frame_calls.h"
#include "view.h"

class ShownFrame {
 public:
  // True when the frame, the view (camera, switches, HUD text, help panel) and the window's size
  // are those last shown.
  bool matches(const FrameCalls& next, const View& nextView, int nextWidth, int nextHeight) const;
  void remember(const FrameCalls& next, const View& nextView, int nextWidth, int nextHeight);

 private:
  FrameCalls frame_;
  View view_;
  int width_ = 0, height_ = 0;
  bool valid_ = false;
};
