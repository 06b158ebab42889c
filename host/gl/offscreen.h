// The GL renderer without a window: EGL on the surfaceless platform.
#pragma once

#include <memory>
#include <string>

#include "run_loop.h"
#include "view.h"

// The renderer offscreen, as a presenter: a frame's picture at its view's size (camera, switches,
// overlay), drawn when one is asked for. It starts reading the view's textures at once. nullptr
// with a one-line reason where no GL context can be made.
std::unique_ptr<Presenter> makeOffscreenPictures(const View& view, std::string& error);

// A GL 3.3 core context on the surfaceless platform of its own, for drawing with the renderer
// directly (the renderer's tests and benchmarks).
class OffscreenContext {
 public:
  // nullptr with a one-line reason where no context can be made.
  static std::unique_ptr<OffscreenContext> make(std::string& error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  // Current on the calling thread; false when EGL refuses.
  bool makeCurrent();

 private:
  OffscreenContext(void* display, void* context) : display_(display), context_(context) {}
  void* display_;
  void* context_;
};
