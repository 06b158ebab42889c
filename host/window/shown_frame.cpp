/*
 * Keeps copies of the last frame, view and size shown, and compares each next frame against them.
 */
#include "shown_frame.h"

bool ShownFrame::matches(const FrameCalls& next, const View& nextView, int nextWidth,
                         int nextHeight) const {
  // Until the first remember(), valid_ is false, so the first frame never matches and is always
  // drawn.
  return valid_ && width_ == nextWidth && height_ == nextHeight && view_ == nextView &&
         frame_ == next;
}

void ShownFrame::remember(const FrameCalls& next, const View& nextView, int nextWidth,
                          int nextHeight) {
  frame_ = next;
  view_ = nextView;
  width_ = nextWidth;
  height_ = nextHeight;
  valid_ = true;
}
