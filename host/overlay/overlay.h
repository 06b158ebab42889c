// The overlay drawn over the scene: the HUD in the top-left corner (the last line the game
// printed, then the host's line) and the help panel with the keys and the mouse, laid out to lie
// whole inside the window (overlay_layout.h). It draws into
// the current GL 3.3 context; GL and font headers stay in its .cpp files.
#pragma once

#include <memory>

#include "view.h"

class Overlay {
 public:
  Overlay();
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // The monitor's content scale: the text is drawn this many times its 16 pixels where the window
  // has room for it. 1 until set.
  void setTextScale(float scale);

  // Draws what the view asks for (nothing unless view.overlay, then the HUD and the help as
  // switched) over the bound framebuffer of width x height. The font is found on the first draw.
  void draw(const View& view, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
